// The live terminal: opening it, raw mode and the alternate screen, keys
// read through the key decoder with a short sleep when none is there (pick
// polls without pause, as on DOS), console bytes written through the
// console-to-terminal translation, and the restoring at the end, also from
// a signal handler; pick's streams held while the menu's screen is up, and
// translated to UTF-8 when asked. A terminal too small for the menu is
// named instead of the menu, before it starts and whenever a resize makes
// it so, and the menu waits for the room; a resized one is drawn again.
#include "pick-sim/live_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "pick-sim/key_decoder.h"
#include "pick-sim/menu_extent.h"
#include "pick-sim/terminal_text.h"
#include "platform/sim/sim.h"

namespace sim {

namespace {

constexpr int IDLE_POLL_MS = 5;        // the longest a poll that finds nothing waits
constexpr size_t OUTPUT_FLUSH = 4096;  // console bytes gathered before a write
const char ENTER_ALTERNATE[] = "\x1b[?1049h\x1b[H\x1b[2J";
const char NORMAL_LOOK[] = "\x1b[m\x1b[?25h";  // attributes off, cursor shown
const char LEAVE_ALTERNATE[] = "\x1b[?1049l";
const int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE};
constexpr int SIGNAL_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];

enum class Mode { undecided, live, scripted, ended };

// Everything the signal handler touches is plain and set before it is
// installed.
struct Terminal {
  TerminalChoices choices;
  Mode mode = Mode::undecided;
  bool went_live = false;
  int fd = -1;
  struct termios saved;
  char restore[64];  // what puts the screen back, as bytes
  size_t restore_length = 0;
  struct sigaction old_actions[SIGNAL_COUNT];
  bool installed[SIGNAL_COUNT] = {};

  std::string output;  // translated console bytes not yet written
  std::string console;  // every console byte of the run, for a redraw
  ConsoleToTerminal screen;
  KeyDecoder keys;
  long long last_byte_ms = 0;  // when the last key byte came
  std::vector<std::pair<int, std::string>> held;  // stream output for the end
  int columns = 0, rows = 0;  // the terminal's size, 0 when unknown
  bool cramped = false;  // the menu is off the screen: the size note stands instead
  struct sigaction old_resize;
  bool resize_installed = false;
};

Terminal& terminal() {
  static Terminal* t = new Terminal;  // never destroyed: the exit path uses it
  return *t;
}

volatile sig_atomic_t restored = 0;
volatile sig_atomic_t resized = 0;

void on_resize(int) { resized = 1; }

// The terminal's size now; false when it has none.
bool read_size() {
  Terminal& t = terminal();
  struct winsize size;
  if (ioctl(t.fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  t.columns = size.ws_col;
  t.rows = size.ws_row;
  return true;
}

long long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Async-signal-safe: the screen and the mode as they were, once.
void restore_now(bool cancel_sequence) {
  Terminal& t = terminal();
  if (restored) return;
  restored = 1;
  if (cancel_sequence) {
    // A write cut short may have left a sequence open; CAN ends it.
    ssize_t ignored = write(t.fd, "\x18", 1);
    (void)ignored;
  }
  write_all(t.fd, t.restore, t.restore_length);
  tcsetattr(t.fd, TCSANOW, &t.saved);
}

void on_ending_signal(int number) {
  restore_now(true);
  signal(number, SIG_DFL);
  raise(number);
}

void install_handlers() {
  Terminal& t = terminal();
  for (int i = 0; i < SIGNAL_COUNT; ++i) {
    struct sigaction now;
    if (sigaction(ENDING_SIGNALS[i], nullptr, &now) != 0) continue;
    if (now.sa_handler == SIG_IGN) continue;  // ignored stays ignored (SIGINT, nohup)
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_ending_signal;
    sigfillset(&action.sa_mask);
    if (sigaction(ENDING_SIGNALS[i], &action, &t.old_actions[i]) == 0) t.installed[i] = true;
  }
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_resize;
  action.sa_flags = SA_RESTART;  // poll still wakes: it is never restarted
  sigemptyset(&action.sa_mask);
  t.resize_installed = sigaction(SIGWINCH, &action, &t.old_resize) == 0;
}

void remove_handlers() {
  Terminal& t = terminal();
  for (int i = 0; i < SIGNAL_COUNT; ++i)
    if (t.installed[i]) sigaction(ENDING_SIGNALS[i], &t.old_actions[i], nullptr);
  if (t.resize_installed) sigaction(SIGWINCH, &t.old_resize, nullptr);
}

void say(const std::string& text) { write_all(terminal().fd, text.data(), text.size()); }

void live_end();

[[noreturn]] void terminal_gone() {
  live_end();
  static const char message[] = "pick-sim: the terminal is gone\n";
  write_all(2, message, sizeof message - 1);
  end_process(KEYS_RAN_OUT);
}

// The note that names the size the menu needs, when this terminal would cut
// a page of it off; "" when every page fits. The console's own screen is
// 80x25, or 80x24 while the function-key line is shown, so most menus fit
// 80x24.
std::string size_note() {
  Terminal& t = terminal();
  if (t.columns == 0) return "";
  MenuExtent need = menu_extent(t.columns, t.rows);
  if (need.page == 0) return "";
  auto size = [](int columns, int rows) {
    return std::to_string(columns) + "x" + std::to_string(rows);
  };
  return "pick-sim: page " + std::to_string(need.page) + " of the menu needs a terminal of " +
         size(need.columns, need.rows) + ", this one is " + size(t.columns, t.rows) +
         ";\r\npick-sim: make it larger, or press Ctrl-C to stop\r\n";
}

// What is typed while the size note stands is dropped, since the menu it
// would act on cannot be seen; Ctrl-C stops pick-sim. Waits up to wait_ms
// for it.
void drop_typed(int wait_ms) {
  Terminal& t = terminal();
  struct pollfd p = {t.fd, POLLIN, 0};
  int ready = poll(&p, 1, wait_ms);
  if (ready <= 0) return;  // nothing, or a signal (a resize)
  if ((p.revents & POLLIN) == 0) terminal_gone();
  uint8_t block[64];
  ssize_t n = read(t.fd, block, sizeof block);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) terminal_gone();
  if (n > 0 && memchr(block, 0x03, (size_t)n) != nullptr) {
    if (t.mode == Mode::live) {
      live_end();
    } else {  // still before the menu: the terminal as it was
      restore_now(false);
      remove_handlers();
    }
    static const char message[] = "pick-sim: stopped: the terminal is too small for the menu\n";
    write_all(2, message, sizeof message - 1);
    end_process(KEYS_RAN_OUT);
  }
}

// Before the menu starts: a terminal that cuts off a page of it is named,
// with what the menu needs, again after each resize that leaves it too
// small, and the menu starts once it is large enough.
void wait_for_room() {
  std::string note = size_note();
  if (note.empty()) return;
  say(note);
  for (;;) {
    if (resized) {
      resized = 0;
      if (!read_size()) continue;
      note = size_note();
      if (note.empty()) return;
      say(note);
    }
    drop_typed(200);
  }
}

int open_terminal() {
  if (!terminal().choices.live) return -1;
  if (stdin_reopened()) return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (isatty(0) != 1) return -1;
  const char* name = ttyname(0);
  int fd = name != nullptr ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  return fd >= 0 ? fd : dup(0);
}

bool start() {
  Terminal& t = terminal();
  t.fd = open_terminal();
  if (t.fd < 0) return false;
  if (tcgetattr(t.fd, &t.saved) != 0) {
    close(t.fd);
    t.fd = -1;
    return false;
  }
  std::string restore = NORMAL_LOOK;
  if (!t.choices.inline_screen) restore += LEAVE_ALTERNATE;
  memcpy(t.restore, restore.data(), restore.size());
  t.restore_length = restore.size();

  // Raw: every key as its bytes at once, no echo, no signals from the
  // keyboard (Ctrl-C is a key of the menu), no flow control (Ctrl-S is one
  // too), output untranslated (LF is a line feed, as on the console).
  struct termios raw = t.saved;
  raw.c_iflag &= ~(tcflag_t)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~(tcflag_t)OPOST;
  raw.c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag = (raw.c_cflag & ~(tcflag_t)(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  read_size();
  install_handlers();
  tcsetattr(t.fd, TCSANOW, &raw);
  wait_for_room();
  if (!t.choices.inline_screen) write_all(t.fd, ENTER_ALTERNATE, sizeof ENTER_ALTERNATE - 1);
  t.went_live = true;
  return true;
}

void flush_output() {
  Terminal& t = terminal();
  if (t.output.empty()) return;
  write_all(t.fd, t.output.data(), t.output.size());
  t.output.clear();
}

bool live_console() {
  Terminal& t = terminal();
  if (t.mode == Mode::undecided) t.mode = start() ? Mode::live : Mode::scripted;
  return t.mode == Mode::live;
}

void live_put(uint8_t byte) {
  Terminal& t = terminal();
  t.console += (char)byte;
  if (t.cramped) return;  // drawn with the rest once there is room
  t.output += t.screen.put(byte);
  if (t.output.size() >= OUTPUT_FLUSH) flush_output();
}

// After a resize the terminal may have cut or moved what it showed: the
// screen again, from every console byte of the run; cleared first unless
// inline, or when the size note stood there.
void redraw(bool clear) {
  Terminal& t = terminal();
  t.screen = ConsoleToTerminal();
  t.output = clear ? "\x1b[m\x1b[H\x1b[2J" : "";
  for (char c : t.console) t.output += t.screen.put((uint8_t)c);
}

// A resize: the menu again, or, in a terminal that now cuts a page off,
// the size note in its place until there is room.
void resize_now() {
  Terminal& t = terminal();
  read_size();
  std::string note = size_note();
  if (!note.empty()) {
    t.cramped = true;
    t.output.clear();
    say("\x1b[m\x1b[H\x1b[2J" + note);
    return;
  }
  redraw(t.cramped || !t.choices.inline_screen);
  t.cramped = false;
}

int16_t live_poll() {
  Terminal& t = terminal();
  if (resized) {
    resized = 0;
    resize_now();
  }
  if (t.cramped) {
    drop_typed(IDLE_POLL_MS);
    return -1;
  }
  flush_output();  // the screen is complete before pick waits
  uint8_t code;
  if (t.keys.next(&code)) return code;
  int wait = IDLE_POLL_MS;
  if (t.keys.pending()) {
    long long left = t.last_byte_ms + ESCAPE_WAIT_MS - now_ms();
    wait = left < 0 ? 0 : left < IDLE_POLL_MS ? (int)left : IDLE_POLL_MS;
  }
  struct pollfd p = {t.fd, POLLIN, 0};
  int ready = poll(&p, 1, wait);
  if (ready > 0 && (p.revents & POLLIN) != 0) {
    uint8_t block[64];
    ssize_t n = read(t.fd, block, sizeof block);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i) t.keys.feed(block[i]);
      t.last_byte_ms = now_ms();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      terminal_gone();
    }
  } else if (ready > 0) {
    terminal_gone();  // hung up or closed
  } else if (t.keys.pending() && now_ms() - t.last_byte_ms >= ESCAPE_WAIT_MS) {
    t.keys.time_out();
  }
  return t.keys.next(&code) ? code : -1;
}

bool live_hold(int fd, const std::string& bytes) {
  Terminal& t = terminal();
  if (t.mode != Mode::live) return false;
  t.held.emplace_back(fd, bytes);
  return true;
}

void live_end() {
  Terminal& t = terminal();
  if (t.mode != Mode::live) return;
  t.mode = Mode::ended;
  t.output += t.screen.finish();
  flush_output();
  restore_now(false);
  remove_handlers();
  close(t.fd);
  t.fd = -1;
  for (const auto& h : t.held) write_all(h.first, h.second.data(), h.second.size());
  t.held.clear();
}

// The host over these: --utf8 keeps one converter a stream, since a pair
// may be split between writes.
class TerminalHost : public Host {
 public:
  bool live_console() override { return sim::live_console(); }
  void put(uint8_t byte) override { live_put(byte); }
  int16_t poll() override { return live_poll(); }
  void write_stream(int fd, const std::string& bytes) override {
    write_now(fd, terminal().choices.utf8_streams ? (fd == 2 ? err_ : out_).put(bytes) : bytes);
  }
  void give_back() override { live_end(); }
  void finish() override {
    live_end();
    if (terminal().choices.utf8_streams) {
      write_now(1, out_.finish());
      write_now(2, err_.finish());
    }
  }

 private:
  // After a live menu's screen is gone.
  static void write_now(int fd, const std::string& bytes) {
    if (bytes.empty() || live_hold(fd, bytes)) return;
    write_all(fd, bytes.data(), bytes.size());
  }

  DosTextToUtf8 out_, err_;
};

}  // namespace

Host* terminal_host(const TerminalChoices& choices) {
  static TerminalHost* host = nullptr;  // never destroyed: the exit path uses it
  if (host == nullptr) {
    terminal().choices = choices;
    host = new TerminalHost;
  }
  return host;
}

bool ran_live() { return terminal().went_live; }

}  // namespace sim
