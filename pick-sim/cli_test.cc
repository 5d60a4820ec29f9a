// pick-sim's command line taken apart: the key script tokens, the interrupt
// lists, the options and their errors.
#include "pick-sim/cli.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>


namespace {

std::vector<uint8_t> keys_of(const std::string& script) {
  std::vector<uint8_t> keys;
  std::vector<bool> together;
  std::string error;
  EXPECT_TRUE(sim::parse_key_script(script, &keys, &together, &error)) << script << ": " << error;
  EXPECT_EQ(together.size(), keys.size()) << script;
  return keys;
}

// The codes as --key-codes prints them: '+' within a key, ' ' between keys.
std::string key_line_of(const std::string& script) {
  std::vector<uint8_t> keys;
  std::vector<bool> together;
  std::string error;
  EXPECT_TRUE(sim::parse_key_script(script, &keys, &together, &error)) << script << ": " << error;
  return sim::key_codes_line(keys, together);
}

TEST(KeyScript, EveryTokenGivesItsCodes) {
  const struct {
    const char* script;
    std::vector<uint8_t> keys;
  } cases[] = {
      {"a Z 1 ~ ^", {'a', 'Z', '1', '~', '^'}},
      {"Enter Esc Space Tab BS", {0x0D, 0x1B, 0x20, 0x09, 0x08}},
      {"enter ESC", {0x0D, 0x1B}},
      {"^A ^C ^N ^P ^[ ^\\ ^] ^^ ^_ ^a", {1, 3, 14, 16, 27, 28, 29, 30, 31, 1}},
      {"Up Down Left Right", {0, 0x48, 0, 0x50, 0, 0x4B, 0, 0x4D}},
      {"PgUp PgDn CtrlLeft CtrlRight", {0, 0x49, 0, 0x51, 0, 0x73, 0, 0x74}},
      {"0x00 0x7 0xff 0XAB", {0, 7, 255, 0xAB}},
      {"Down,Enter", {0, 0x50, 0x0D}},
      {" ,, a ,b  ", {'a', 'b'}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys_of(c.script), c.keys) << c.script;
}

// Each token is one key, whose bytes arrive together; '+' joins tokens into
// one key; the PC-9800's ESC keys are named.
TEST(KeyScript, TheBytesOfOneKeyArriveTogether) {
  const struct {
    const char* script;
    const char* line;
  } cases[] = {
      {"Down Enter", "00+50 0D\n"},
      {"Esc S", "1B 53\n"},
      {"Esc+S esc+s+Enter", "1B+53 1B+73+0D\n"},
      {"F1 F2 F3 F4 F5 f6 F7 F8 F9 F10", "1B+53 1B+54 1B+55 1B+56 1B+57 1B+45 1B+4A 1B+50 1B+51 1B+5A\n"},
      {"Ins Del", "1B+50 1B+44\n"},
      {"+ a+0x2B Up+Up", "2B 61+2B 00+48+00+48\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(key_line_of(c.script), c.line) << c.script;
}

TEST(KeyScript, UnknownTokensAreRefused) {
  for (const char* bad : {"Foo", "0x100", "0x", "^@", "^1", "ab", "0xZZ", "\xE3\x81\x82", "Esc+",
                          "+S", "Esc++", "F11"}) {
    std::vector<uint8_t> keys;
    std::vector<bool> together;
    std::string error;
    EXPECT_FALSE(sim::parse_key_script(std::string("a ") + bad, &keys, &together, &error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << error;
  }
}

TEST(InterruptOption, NumberAndAnswers) {
  uint8_t number = 0;
  std::vector<uint16_t> answers;
  std::string error;
  ASSERT_TRUE(sim::parse_interrupt("0x60=1,0xFFFF,256,0x7fff", &number, &answers, &error));
  EXPECT_EQ(number, 0x60);
  EXPECT_EQ(answers, (std::vector<uint16_t>{1, 0xFFFF, 256, 0x7FFF}));
  answers.clear();
  ASSERT_TRUE(sim::parse_interrupt("255=", &number, &answers, &error));
  EXPECT_EQ(number, 255);
  EXPECT_TRUE(answers.empty());
  for (const char* bad : {"96", "0=1", "256=1", "x=1", "96=65536", "96=1,", "96=,1", "96=-1"}) {
    answers.clear();
    EXPECT_FALSE(sim::parse_interrupt(bad, &number, &answers, &error)) << bad;
  }
}

sim::Invocation parse(const std::vector<std::string>& args) {
  sim::Invocation inv;
  std::string error;
  EXPECT_TRUE(sim::parse_invocation(args, &inv, &error)) << error;
  return inv;
}

TEST(Invocation, OptionsFillTheMachine) {
  sim::Invocation inv =
      parse({"--program", "A:\\TOOLS\\PICK.EXE", "--dos=3", "--at", "4", "--fault", "z-block",
             "--heap", "4096", "--keys", "a", "--keys=Enter", "--interrupt", "96=1,2",
             "--interrupt=96=3", "--report", "r.json", "--console", "c.bin", "--screen=s.txt",
             "M.BAT", "-Q", "--keys", "x"});
  EXPECT_EQ(inv.machine.program, "A:\\TOOLS\\PICK.EXE");
  EXPECT_EQ(inv.machine.dos_version, 3);
  EXPECT_EQ(inv.at_line, 4);
  EXPECT_EQ(inv.machine.fault, sim::Fault::z_block);
  EXPECT_EQ(inv.machine.heap_limit, 4096);
  EXPECT_EQ(inv.machine.keys, (std::vector<uint8_t>{'a', 0x0D}));
  EXPECT_EQ(inv.machine.interrupts.at(96), (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(inv.machine.interrupts.size(), 1u);
  EXPECT_EQ(inv.report_file, "r.json");
  EXPECT_EQ(inv.console_file, "c.bin");
  EXPECT_EQ(inv.screen_file, "s.txt");
  EXPECT_EQ(inv.batch_file, "M.BAT");
  EXPECT_EQ(inv.machine.tail, " -Q --keys x");  // words after BATCHFILE are pick's
}

TEST(Invocation, DefaultsAndTails) {
  sim::Invocation inv = parse({"M.BAT"});
  EXPECT_EQ(inv.machine.program, "C:\\PICK.EXE");
  EXPECT_EQ(inv.machine.dos_version, 5);
  EXPECT_EQ(inv.at_line, -1);
  EXPECT_EQ(inv.machine.fault, sim::Fault::none);
  EXPECT_EQ(inv.machine.heap_limit, -1);
  EXPECT_EQ(inv.machine.tail, "");

  EXPECT_EQ(parse({"--tail", " -Q \"a b\" \\x ", "M.BAT"}).machine.tail, " -Q \"a b\" \\x ");
  EXPECT_EQ(parse({"--", "--odd.bat", "x"}).batch_file, "--odd.bat");
  // Each word after a blank, as DOS has the tail: PICK editor gives " editor".
  EXPECT_EQ(parse({"M.BAT", "editor"}).machine.tail, " editor");
  EXPECT_EQ(parse({"M.BAT", ""}).machine.tail, " ");
  EXPECT_EQ(parse({"M.BAT", std::string(100, 'a'), std::string(100, 'b')}).machine.tail,
            " " + std::string(100, 'a') + " " + std::string(25, 'b'));
  EXPECT_TRUE(parse({"--help"}).help);
  EXPECT_TRUE(parse({"--fault", "no-console", "M.BAT"}).machine.console_reopen_fails);
  EXPECT_TRUE(parse({"--fault", "no-tell", "M.BAT"}).machine.tell_fails);
  sim::Machine faulty = parse({"--fault", "read-error", "--fault", "stdin-read-error",
                               "--reads-before-fault", "3", "--dos330-block", "M.BAT"})
                            .machine;
  EXPECT_TRUE(faulty.file_reads_fail && faulty.stdin_reads_fail && faulty.dos330_block);
  EXPECT_EQ(faulty.reads_before_failure, 3);
  EXPECT_TRUE(parse({"--fault", "critical-error", "M.BAT"}).machine.file_reads_fail);
  EXPECT_EQ(parse({"--batch-args", " a  bb c ", "M.BAT"}).machine.batch_arguments,
            (std::vector<std::string>{"a", "bb", "c"}));
  EXPECT_FALSE(inv.machine.file_reads_fail || inv.machine.stdin_reads_fail ||
               inv.machine.dos330_block);

  // The live terminal's switches; an empty key script is still a script.
  sim::Invocation live = parse({"--inline", "--utf8", "--quiet", "M.BAT"});
  EXPECT_TRUE(live.inline_screen);
  EXPECT_TRUE(live.utf8_streams);
  EXPECT_TRUE(live.quiet);
  EXPECT_FALSE(live.keys_given);
  EXPECT_FALSE(inv.inline_screen || inv.utf8_streams || inv.quiet);
  EXPECT_TRUE(parse({"--keys", "", "M.BAT"}).keys_given);
}

TEST(Invocation, BadArgumentsAreRefusedWithAMessage) {
  const struct {
    std::vector<std::string> args;
    const char* message_part;
  } cases[] = {
      {{}, "BATCHFILE missing"},
      {{"--dos", "5"}, "BATCHFILE missing"},
      {{"--bogus", "M.BAT"}, "unknown option --bogus"},
      {{"-O", "M.BAT"}, "unknown option -O"},
      {{"--dos"}, "--dos needs a value"},
      {{"--dos", "x", "M.BAT"}, "--dos x"},
      {{"--dos", "256", "M.BAT"}, "--dos 256"},
      {{"--at", "-1", "M.BAT"}, "--at -1"},
      {{"--fault", "broken", "M.BAT"}, "--fault broken"},
      {{"--heap", "lots", "M.BAT"}, "--heap lots"},
      {{"--reads-before-fault", "-1", "M.BAT"}, "--reads-before-fault -1"},
      {{"--dos330-block=1", "M.BAT"}, "takes no value"},
      {{"--keys", "Foo", "M.BAT"}, "Foo"},
      {{"--interrupt", "96", "M.BAT"}, "--interrupt 96"},
      {{"--program", "", "M.BAT"}, "--program"},
      {{"--tail", "x", "M.BAT", "y"}, "exclude each other"},
      {{""}, "BATCHFILE is empty"},
      {{"--inline=yes", "M.BAT"}, "--inline takes no value"},
      {{"--quiet=", "M.BAT"}, "--quiet takes no value"},
  };
  for (const auto& c : cases) {
    sim::Invocation inv;
    std::string error;
    EXPECT_FALSE(sim::parse_invocation(c.args, &inv, &error)) << c.message_part;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
  }
}

}  // namespace
