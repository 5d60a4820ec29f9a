// Whole runs in-process over the simulated machine: the order of the ends,
// the names for direct selection, the fatal paths and the exit handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/model.h"
#include "platform/platform.h"
#include "tests/exit_trap.h"

namespace {

const std::string WORKED = std::string(PICK_SOURCE_DIR) + "/tests/fixtures/worked.bat";

struct Result {
  int code;
  std::string out, err;
  uint32_t position;
  std::vector<std::string> names;  // the name list as the run left it
};

// Runs the program to its end; the batch position starts at 36, where the
// worked example's interpreter stands after the line that ran PICK.
Result run(sim::Machine machine) {
  machine.environment_from_process = false;
  if (machine.batch_name.empty()) machine.batch_name = WORKED;
  machine.batch_position = 36;
  sim::boot(machine);
  std::string names;
  int code = exit_trap::run([] { program_main(); },
                            [] {
                              std::string joined;
                              for (MenuEntry* e = name_list.next; e != nullptr; e = e->next)
                                joined += std::string(e->title) + '\n';
                              return joined;
                            },
                            &names);
  std::vector<std::string> list;
  for (size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos; at = end + 1)
    list.push_back(names.substr(at, end - at));
  return {code, sim::stdout_bytes(), sim::stderr_bytes(), sim::batch_position(), list};
}

Result run_tail(const std::string& tail) {
  sim::Machine m;
  m.tail = tail;
  m.keys = {0x1b};  // a run that reaches the menu cancels it
  return run(m);
}

TEST(RunTest, EndsWithoutAScreen) {
  struct Case {
    std::string tail;
    int code;
    std::string out;
    uint32_t position;
  } cases[] = {
      {"calculator editor", 0, "", 99},  // the first name decides
      {"EDITOR", 0, "", 67},
      {"nothing -O", 0, "", 36},         // -O after a name is a name
      {"-O", 0, "Editor\r\nCalculator\r\nPuzzle\r\n", 36},
      {"-O puzzle", 0, "", 138},         // a match wins over the listing
      {"-O nothing", 0, "Editor\r\nCalculator\r\nPuzzle\r\n", 36},
      {"-O -Z", 0, "Editor\r\nCalculator\r\nPuzzle\r\n", 36},
      {"-o -Z", 0, "", 174},
      {"-Z", 0, "", 36},
      {"-o calculator", 0, "", 99},      // the entry's position replaces the end
  };
  for (auto& c : cases) {
    Result r = run_tail(c.tail);
    EXPECT_EQ(r.code, c.code) << c.tail;
    EXPECT_EQ(r.out, c.out) << c.tail;
    EXPECT_EQ(r.err, "") << c.tail;
    EXPECT_EQ(r.position, c.position) << c.tail;
  }
}

TEST(RunTest, NamesFromStandardInputComeFirst) {
  sim::Machine m;
  m.stdin_device = false;
  m.stdin_bytes = "B\r\n\r\nA\r\n";
  m.tail = "-Q C";
  m.keys = {0x1b};
  Result r = run(m);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.names, (std::vector<std::string>{"B", "", "A", "C"}));

  m.stdin_bytes = "";
  m.tail = "";
  r = run(m);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.names.empty());

  m.stdin_bytes = "nothing\npuzzle\n";
  r = run(m);
  EXPECT_EQ(r.position, 138u);
}

TEST(RunTest, FatalPaths) {
  struct Case {
    std::string tail;
    std::string batch;
    int dos;
    sim::Fault fault;
    int code;
    std::string err;
  } cases[] = {
      {"-p", "", 5, sim::Fault::no_batch, 1, "pick: command line option error ( -\b -p )\r\n"},
      {"-S -p", "", 5, sim::Fault::none, 1, ""},
      {"", "/nonexistent.bat", 5, sim::Fault::none, 253, "pick: cant't open /nonexistent.bat\r\n"},
      {"", "", 6, sim::Fault::none, 10, "pick: require MS-DOS version 3.xx or 5.x "},
      {"", "", 5, sim::Fault::no_interpreter, 13, "pick: can't found COMMAND.COM\r\n"},
  };
  for (auto& c : cases) {
    sim::Machine m;
    m.tail = c.tail;
    m.batch_name = c.batch;
    m.dos_version = c.dos;
    m.fault = c.fault;
    Result r = run(m);
    EXPECT_EQ(r.code, c.code) << c.tail;
    EXPECT_EQ(r.err, c.err) << c.tail;
    EXPECT_EQ(r.position, 36u) << c.tail;
  }
}

TEST(RunTest, NoTitles) {
  sim::Machine m;
  m.batch_name = "C:\\MENU.BAT";
  m.files[m.batch_name] = "ECHO OFF\r\n:PICK=-P ::\r\n::A page title only\r\n";
  Result r = run(m);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "pick: C:\\MENU.BAT has no titles\r\n");

  m.tail = "-S";
  EXPECT_EQ(run(m).err, "");
  m.tail = "";
  m.files[m.batch_name] = ":PICK=-S\r\n";  // silenced from the option line on
  r = run(m);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "");
}

TEST(RunTest, PlatformFailures) {
  sim::Machine m;
  m.stdin_device = false;
  m.console_reopen_fails = true;
  m.tail = "-S";  // shown whatever messages_on says
  Result r = run(m);
  EXPECT_EQ(r.code, 251);
  EXPECT_EQ(r.err, "pick: cant't open \"CON\"\r\n");

  sim::Machine t;
  t.tell_fails = true;
  r = run(t);
  EXPECT_EQ(r.code, 252);
  EXPECT_EQ(r.err, "pick: ftell error\r\n");
  t.tail = "-S";
  EXPECT_EQ(run(t).err, "");

  sim::Machine h;
  h.heap_limit = 200;
  r = run(h);
  EXPECT_EQ(r.code, 254);
  EXPECT_EQ(r.err, "pick: out of memory\r\n");
}

TEST(RunTest, BreakStateIsOffDuringTheRunAndRestoredAtEveryEnd) {
  for (const char* tail : {"-Z", "-o calculator", ""}) {
    for (uint8_t before : {0, 1}) {
      sim::Machine m;
      m.tail = tail;
      m.break_state = before;
      m.keys = {0x1b};
      run(m);
      ASSERT_GE(sim::break_writes().size(), 2u) << tail;
      EXPECT_EQ(sim::break_writes().front().state, 0) << tail;
      EXPECT_EQ(sim::break_state(), before) << tail;
      EXPECT_TRUE(sim::interrupt_signal_ignored());
    }
  }
  // An option error in the batch file ends the run after the break state
  // was switched off: it is restored all the same.
  sim::Machine m;
  m.batch_name = "C:\\MENU.BAT";
  m.files[m.batch_name] = "REM a\r\n:PICK=-r 0\r\n";
  Result r = run(m);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "pick: batch file option error ( -r 0 )\r\n");
  EXPECT_EQ(sim::break_state(), 1);
  // An option error on the command line ends before the break state is touched.
  run_tail("-y");
  EXPECT_TRUE(sim::break_writes().empty());
}

// A failed read is no end of the input: the run ends with 253 and a message,
// writes no batch position and puts the Ctrl-Break state back.
TEST(RunTest, ReadErrorsEndTheRun) {
  std::string many = "PICK\r\n";
  for (int i = 1; i <= 600; ++i) many += "REM a" + std::to_string(i) + "\r\nGOTO END\r\n";
  const std::string big = "C:\\BIG.BAT";  // more than one block of the simulated reads
  struct Case {
    const char* tail;
    bool file_fails, stdin_fails;
    long reads_before;
    bool big_file;
    std::string stdin_bytes;
    std::string err;  // after "pick: can't read "
  } cases[] = {
      {"-o", true, false, 0, false, "", WORKED},
      {"-o a1", true, false, 1, true, "", big},  // a1 was read, the rest was not
      {"-S", true, false, 0, false, "", WORKED},        // shown whatever messages_on says
      {"", false, true, 0, false, "calculator\r\n", "standard input"},
      {"", false, true, 1, false, "calculator\r\n" + std::string(5000, 'x'), "standard input"},
  };
  for (auto& c : cases) {
    for (uint8_t before : {0, 1}) {
      sim::Machine m;
      m.tail = c.tail;
      m.break_state = before;
      m.file_reads_fail = c.file_fails;
      m.stdin_reads_fail = c.stdin_fails;
      m.reads_before_failure = c.reads_before;
      if (c.big_file) m.batch_name = big;
      m.files[big] = many;
      if (!c.stdin_bytes.empty()) {
        m.stdin_device = false;
        m.stdin_bytes = c.stdin_bytes;
      }
      m.keys = {0x0d};
      Result r = run(m);
      EXPECT_EQ(r.code, 253) << c.tail;
      EXPECT_EQ(r.err, "pick: can't read " + c.err + "\r\n") << c.tail;
      EXPECT_EQ(r.out, "") << c.tail;
      EXPECT_TRUE(sim::memory_writes().empty()) << c.tail;
      EXPECT_EQ(sim::console_bytes(), "") << c.tail;
      EXPECT_EQ(sim::break_state(), before) << c.tail;
    }
  }
}

}  // namespace

// More pages than a 16-bit count holds (only a host heap can hold them):
// the count is held at 32767, so the label still shows and the key
// interrupt is never told a negative page.
TEST(RunTest, PageCountBeyondSixteenBitsIsHeld) {
  std::string text = ":PICK=-r 1 -c 1\r\n";
  for (int i = 0; i < 32769; ++i) text += "REM A\r\n";
  sim::Machine m;
  m.batch_name = "C:\\MENU.BAT";
  m.files[m.batch_name] = text;
  m.tail = "-p 32767 -i 0x60";
  m.interrupts[0x60] = {};
  m.keys = {0x0E, 0x0E, 0x0D};  // on to the last page, its entry
  Result r = run(m);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.position, text.size());
  EXPECT_NE(sim::console_bytes().find("(32767)"), std::string::npos);
  std::vector<sim::InterruptCall> calls = sim::interrupt_calls();
  ASSERT_EQ(calls.size(), 3u);
  for (const sim::InterruptCall& call : calls) EXPECT_EQ(call.dx, 32767);
}
