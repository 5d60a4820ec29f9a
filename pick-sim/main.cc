// pick-sim: runs pick on the simulated MS-DOS machine as if the batch file
// BATCHFILE had just run it, with pick-sim's own standard streams and
// environment, and writes what the run left behind (report, console bytes,
// screen) on the way out. Without a key script the menu runs live in the
// terminal, and a live run ends with a line that says where the batch file
// goes on.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "check/batch_text.h"
#include "check/check.h"
#include "pick-sim/cli.h"
#include "check/dos_text.h"
#include "pick-sim/live_terminal.h"
#include "pick-sim/report.h"
#include "pick-sim/screen_model.h"
#include "check/sjis.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

constexpr int OWN_ERROR = 125;

sim::Invocation invocation;
std::string batch_contents;
bool contents_known = false;
bool stdin_terminal = false;  // standard input was a terminal at the start

[[noreturn]] void fail(const std::string& message) {
  fprintf(stderr, "pick-sim: %s\n", message.c_str());
  fflush(stderr);
  _exit(OWN_ERROR);
}

bool read_file(const std::string& path, std::string* contents, std::string* error) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = strerror(errno);
    return false;
  }
  contents->clear();
  char block[65536];
  size_t n;
  while ((n = fread(block, 1, sizeof block, f)) > 0) contents->append(block, n);
  bool ok = !ferror(f);
  if (!ok) *error = strerror(errno);
  fclose(f);
  return ok;
}

void write_file(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  bool ok = f != nullptr && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f != nullptr && fclose(f) != 0) ok = false;
  if (!ok) fail("cannot write " + path + ": " + strerror(errno));
}

// Shift-JIS text from the batch file as one line for the terminal: UTF-8,
// control bytes shown as "?".
std::string printable(const std::string& text) {
  std::string out = sim::sjis_to_utf8(text);
  for (char& c : out)
    if ((unsigned char)c < 0x20 || c == 0x7F) c = '?';
  return out;
}

// The closing line of a live run: the line the batch file goes on with, or
// that it ends.
void say_where_the_batch_goes_on() {
  if (!contents_known) {
    std::string error;
    contents_known = read_file(invocation.batch_file, &batch_contents, &error);
    if (!contents_known) return;  // pick could not read it either
  }
  long line = 0;
  std::string text;
  if (sim::line_at(batch_contents, sim::batch_position(), &line, &text))
    fprintf(stderr, "pick-sim: the batch file goes on at line %ld: %s\n", line,
            printable(text).c_str());
  else
    fputs("pick-sim: the batch file ends\n", stderr);
  fflush(stderr);
}

// Runs as the program ends, however it ends.
void write_records(int16_t code) {
  fflush(stdout);
  if (!invocation.report_file.empty()) {
    if (!contents_known) {
      std::string error;
      contents_known = read_file(invocation.batch_file, &batch_contents, &error);
    }
    write_file(invocation.report_file,
               sim::report_json(code, sim::batch_position(), batch_contents, contents_known,
                                sim::interrupt_calls()));
  }
  if (!invocation.console_file.empty()) write_file(invocation.console_file, sim::console_bytes());
  if (!invocation.screen_file.empty())
    write_file(invocation.screen_file, sim::render_screen(sim::console_bytes()));
  if (!invocation.quiet && !invocation.keys_given && (stdin_terminal || sim::ran_live()))
    say_where_the_batch_goes_on();
}

// The terminal's host, which also writes what the run left once the
// terminal is given back: the program's end comes to the host first.
class RecordingHost : public sim::Host {
 public:
  explicit RecordingHost(sim::Host* terminal) : terminal_(terminal) {}
  bool live_console() override { return terminal_->live_console(); }
  void put(uint8_t byte) override { terminal_->put(byte); }
  int16_t poll() override { return terminal_->poll(); }
  void write_stream(int fd, const std::string& bytes) override { terminal_->write_stream(fd, bytes); }
  void give_back() override { terminal_->give_back(); }
  void finish() override {
    terminal_->finish();
    write_records(sim::exit_code());
  }

 private:
  sim::Host* terminal_;
};

// --to-dos and --check: BATCHFILE made into DOS text, reported on, or both.
int convert_and_check() {
  std::string path = invocation.batch_file, error;
  if (!read_file(path, &batch_contents, &error)) fail("cannot read " + path + ": " + error);
  if (!invocation.to_dos_file.empty()) {
    std::string dos;
    sim::DosTextFault fault;
    sim::DosTextChanges changes;
    if (!sim::to_dos_text(batch_contents, &dos, &fault, &changes)) {
      char code[16];
      snprintf(code, sizeof code, "U+%04X", (unsigned)fault.code_point);
      fprintf(stderr,
              "pick-sim: %s:%ld: character %ld (\"%s\", %s) has no Shift-JIS form; "
              "nothing written\n",
              path.c_str(), fault.line, fault.column, fault.code_point != 0 ? fault.character.c_str() : "?",
              fault.code_point != 0 ? code : "no UTF-8");
      return sim::CHECK_ERRORS;
    }
    write_file(invocation.to_dos_file, dos);
    if (!invocation.report_file.empty()) write_file(invocation.report_file, sim::changes_json(changes));
    if (!invocation.check) return 0;
    path = invocation.to_dos_file;
    batch_contents = dos;
  }
  sim::CheckRequest request;
  request.path = path;
  request.contents = batch_contents;
  request.machine = invocation.machine;
  request.machine.batch_name = path;
  request.beside = sim::names_beside(path);
  uint32_t position = 0;
  sim::offset_after_line(batch_contents,
                         sim::find_program_line(batch_contents, request.machine.program), &position);
  request.machine.batch_position = position;
  request.japanese = invocation.japanese || sim::japanese_locale();
  std::string report;
  sim::CheckStatus status = sim::check_batch_file(request, &report);
  fputs(report.c_str(), stdout);
  fflush(stdout);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (!sim::parse_invocation(args, &invocation, &error)) fail(error);
  if (invocation.help) {
    fputs(sim::usage_text(), stdout);
    return 0;
  }
  if (invocation.print_key_codes) {
    fputs(sim::key_codes_line(invocation.key_codes, invocation.key_codes_together).c_str(), stdout);
    return 0;
  }

  // Ended as a run of the program ends: what pick allocated lives to the end.
  if (invocation.check || !invocation.to_dos_file.empty()) {
    int status = convert_and_check();
    fflush(nullptr);
    _exit(status);
  }

  sim::Machine& m = invocation.machine;
  if (invocation.batch_file.size() > 255)
    fail("BATCHFILE's name is longer than the 255 bytes the batch block holds");
  // --at 0 needs nothing of the file, so a name that cannot be opened can
  // reach the program.
  if (invocation.at_line != 0) {
    if (!read_file(invocation.batch_file, &batch_contents, &error))
      fail("cannot read " + invocation.batch_file + ": " + error);
    contents_known = true;
    long line = invocation.at_line > 0 ? invocation.at_line
                                       : sim::find_program_line(batch_contents, m.program);
    uint32_t position = 0;
    if (!sim::offset_after_line(batch_contents, line, &position))
      fail("--at " + std::to_string(line) + ": " + invocation.batch_file + " has fewer lines");
    m.batch_position = position;
  }
  m.batch_name = invocation.batch_file;
  if (!invocation.memory_image_file.empty()) {
    sim::boot(m);
    write_file(invocation.memory_image_file, sim::memory_image_json());
    return 0;
  }
  stdin_terminal = isatty(0) == 1;
  m.stdin_from_process = true;
  m.capture_streams = false;
  m.environment_from_process = true;

  signal(SIGPIPE, SIG_IGN);  // a closed output pipe loses output, not the run
  sim::TerminalChoices choices;
  choices.live = !invocation.keys_given;
  choices.inline_screen = invocation.inline_screen;
  choices.utf8_streams = invocation.utf8_streams;
  static RecordingHost host(sim::terminal_host(choices));
  sim::attach_host(&host);
  sim::boot(m);
  program_main();
}
