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

#include "base/program.h"
#include "pick-sim/batch_text.h"
#include "pick-sim/cli.h"
#include "pick-sim/live_terminal.h"
#include "pick-sim/report.h"
#include "pick-sim/screen_model.h"
#include "pick-sim/sjis.h"
#include "platform/sim/sim.h"
#include "run/run.h"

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
void write_records(uint8_t code) {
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
  stdin_terminal = isatty(0) == 1;
  m.stdin_from_process = true;
  m.capture_streams = false;
  m.environment_from_process = true;

  signal(SIGPIPE, SIG_IGN);  // a closed output pipe loses output, not the run
  sim::exit_hook = write_records;
  sim::TerminalChoices choices;
  choices.live = !invocation.keys_given;
  choices.inline_screen = invocation.inline_screen;
  choices.utf8_streams = invocation.utf8_streams;
  sim::attach_host(sim::terminal_host(choices));
  sim::boot(m);
  exit_program((uint8_t)run_program());
}
