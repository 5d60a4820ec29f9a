// pick-sim in the browser has no terminal to give the menu: the console is
// only recorded and the keys come from --keys, as in a scripted run on the
// host; --utf8 still converts pick's streams.
#include "pick-sim/live_terminal.h"
#include "pick-sim/terminal_text.h"

namespace sim {

namespace {

class StreamHost : public Host {
 public:
  explicit StreamHost(bool utf8) : utf8_(utf8) {}
  bool live_console() override { return false; }
  void put(uint8_t) override {}
  int16_t poll() override { return -1; }
  void write_stream(int fd, const std::string& bytes) override {
    write(fd, utf8_ ? (fd == 2 ? err_ : out_).put(bytes) : bytes);
  }
  void give_back() override {}
  void finish() override {
    if (!utf8_) return;
    write(1, out_.finish());
    write(2, err_.finish());
  }

 private:
  static void write(int fd, const std::string& bytes) { write_all(fd, bytes.data(), bytes.size()); }

  bool utf8_;
  DosTextToUtf8 out_, err_;
};

}  // namespace

Host* terminal_host(const TerminalChoices& choices) {
  static StreamHost* host = new StreamHost(choices.utf8_streams);  // the exit path uses it
  return host;
}

bool ran_live() { return false; }

}  // namespace sim
