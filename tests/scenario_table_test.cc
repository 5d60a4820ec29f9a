// The facts the scenario table gives every runner: the line that runs PICK
// and the position after it, the keys as the test host feeds them and as
// pick's polls get them, the host's control file, and the verdict on a run.
#include "tests/scenario_table.h"

#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using scenario_table::Scenario;

Scenario from_json(const std::string& fields) {
  std::string error;
  std::vector<Scenario> s = scenario_table::load_text("{\"t\": " + fields + "}", ".", &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(s.size(), 1u);
  return s.empty() ? Scenario() : s[0];
}

TEST(ScenarioTable, EveryScenarioLoads) {
  std::vector<Scenario> all = scenario_table::load_all();
  EXPECT_GT(all.size(), 50u);
  for (const Scenario& s : all) EXPECT_EQ(s.error, "") << s.file;
}

TEST(ScenarioTable, TheLineThatRunsPickAndThePositionAfterIt) {
  const struct {
    const char* batch;  // JSON text of batch_text
    long at;
    uint32_t position;
  } cases[] = {
      {"@ECHO OFF\\r\\nPICK\\r\\nREM A\\r\\n", 2, 17},
      {"  @pick.exe -c 2\\r\\nREM A\\r\\n", 1, 18},
      {"PICK>NUL\\r\\nREM A\\r\\n", 1, 10},      // a redirection ends the word
      {"PICK/S\\r\\nREM A\\r\\n", 1, 8},         // so does an option
      {"PICKER\\r\\nPICK\\r\\n", 2, 14},
      {"REM PICK\\r\\nECHO\\r\\n", 0, 0},       // none: position 0
      {"ECHO\\r\\n\\u001aPICK\\r\\n", 0, 0},   // a Ctrl-Z ends the word before it
  };
  for (const auto& c : cases) {
    Scenario s = from_json(std::string("{\"batch_text\": \"") + c.batch + "\"}");
    EXPECT_EQ(s.at, c.at) << c.batch;
    EXPECT_EQ(s.position, c.position) << c.batch;
  }
}

std::string words(const std::string& control) {
  // The key list starts at byte 32; its length is the word at 12.
  size_t n = (uint8_t)control[12] | (uint8_t)control[13] << 8;
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char hex[8];
    snprintf(hex, sizeof hex, "%s%04X", i > 0 ? " " : "",
             (uint8_t)control[32 + 2 * i] | (uint8_t)control[33 + 2 * i] << 8);
    out += hex;
  }
  return out;
}

std::string polls(const Scenario& s) {
  std::string out;
  for (int code : scenario_table::key_polls(s)) {
    char hex[8];
    if (code < 0)
      snprintf(hex, sizeof hex, "%s--", out.empty() ? "" : " ");
    else
      snprintf(hex, sizeof hex, "%s%02X", out.empty() ? "" : " ", code);
    out += hex;
  }
  return out;
}

TEST(ScenarioTable, KeysAsTheHostFeedsThemAndAsPollsGetThem) {
  const struct {
    const char* keys;
    const char* words;  // the host's key list: BIOS words, FFFF a pause
    const char* polls;  // what pick's polls get, -- for nothing
  } cases[] = {
      {"Down Enter", "5000 000D", "00 50 0D"},
      {"Esc Enter", "001B FFFF 000D", "1B -- 0D"},       // the next key comes later
      {"Enter Esc", "000D 001B", "0D 1B"},               // nothing follows the ESC
      {"Esc+S Enter", "001B 0053 000D", "1B 53 0D"},     // F1 is one key
      {"0x00+0x1B Up", "1B00 FFFF FFFF 4800", "00 1B -- 00 48"},  // an ESC scan code
  };
  for (const auto& c : cases) {
    Scenario s = from_json(std::string("{\"batch_text\": \"PICK\\r\\n\", \"keys\": \"") +
                           c.keys + "\"}");
    EXPECT_EQ(words(scenario_table::host_control(s, scenario_table::PLAIN)), c.words) << c.keys;
    EXPECT_EQ(polls(s), c.polls) << c.keys;
    EXPECT_EQ(words(scenario_table::host_control(s, scenario_table::PLAIN, false)), "") << c.keys;
  }
}

TEST(ScenarioTable, TheHostsControlFile) {
  Scenario s = from_json(
      "{\"batch_text\": \"X\\r\\nPICK\\r\\n\", \"batch_name\": \"M.BAT\", \"tail\": \" -c 2\","
      " \"dos\": \"3.30\", \"fault\": \"no-batch\", \"read_fault\": \"critical-error\","
      " \"reads_before_fault\": 2, \"stdin\": \"a\", \"interrupt\": \"0x60=1,0xFFFF\","
      " \"env\": {\"PICK\": \"-O\"}, \"dos_break_before\": 0}");
  ASSERT_EQ(s.error, "");
  const std::string env = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PICK=-O" + '\0' + '\0';
  const std::string head = std::string("PKC1\x03\x01\x00\x60", 8) +
                           std::string("\x09\x00\x00\x00", 4) +             // position
                           std::string("\x00\x00\x02\x00\x05\x00", 6) +     // keys, answers, tail
                           std::string(1, (char)env.size()) + std::string(1, '\0') +
                           std::string("\x05\x00", 2) +                     // name
                           std::string("\x00\x03\x02\x00", 4) + std::string(6, '\0');
  const std::string body = std::string("\x01\x00\xFF\xFF", 4) + " -c 2" + env + "M.BAT";
  EXPECT_EQ(scenario_table::host_control(s, scenario_table::PLAIN), head + body);
  // The modes: spoil sets bit 0, dos330 (a DOS 3 scenario runs in it too) bit 1.
  EXPECT_EQ(scenario_table::host_control(s, scenario_table::SPOIL)[22], '\x01');
  EXPECT_EQ(scenario_table::host_control(s, scenario_table::DOS330)[22], '\x02');
  EXPECT_TRUE(scenario_table::applies(s, scenario_table::DOS330));
  EXPECT_EQ(scenario_table::pick_sim_options(s, scenario_table::DOS330),
            (std::vector<std::string>{"--tail", " -c 2", "--dos", "3", "--at", "2",
                                      "--interrupt", "0x60=1,0xFFFF", "--fault", "no-batch",
                                      "--fault", "critical-error", "--reads-before-fault", "2",
                                      "--dos330-block", "--", "M.BAT"}));
}

TEST(ScenarioTable, TheVerdictOnARun) {
  Scenario s = from_json(
      "{\"batch_text\": \"PICK\\r\\nREM A\\r\\nECHO A\\r\\n\", \"expect\": {\"exit_code\": 0,"
      " \"batch_position\": 13, \"stderr\": \"\", \"console_has\": [\"\\u001b[5;20H\"],"
      " \"continues_with\": \"ECHO A\"}}");
  scenario_table::RunResult run;
  run.batch_position = 13;
  run.console = "..\x1b[5;20H..";
  EXPECT_EQ(scenario_table::failures(s, run), std::vector<std::string>{});
  run.exit_code = 2;
  run.batch_position = 6;
  run.err = "pick: \x83\x41\r\n";
  run.console = "";
  EXPECT_EQ(scenario_table::failures(s, run),
            (std::vector<std::string>{
                "exit_code: 2, expected 0", "batch_position: 6, expected 13",
                "stderr: \"pick: \xC2\x83" "A\\u000d\\u000a\", expected \"\"",
                "console lacks \"\\u001b[5;20H\"",
                "continues with \"REM A\", expected \"ECHO A\""}));
  run.exit_code = 0;
  run.err = "";
  run.console = "\x1b[5;20H";
  run.batch_position = 22;  // the end of the file
  EXPECT_EQ(scenario_table::failures(s, run),
            (std::vector<std::string>{"batch_position: 22, expected 13",
                                      "continues with the end of the file, expected \"ECHO A\""}));
  run.has_position = false;
  EXPECT_EQ(scenario_table::failures(s, run)[0], "batch_position: none, expected 13");
}

TEST(ScenarioTable, ScenariosThatCannotBeRunFailToLoad) {
  const struct {
    const char* fields;
    const char* error;
  } cases[] = {
      {"{\"batch_text\": \"PICK\\r\\n\", \"colour\": 1}", "unknown field colour"},
      {"{\"expect\": {\"exitcode\": 1}}", "unknown field expect.exitcode"},
      {"{\"keys\": \"Down Sideways\"}", "--keys: unknown key \"Sideways\""},
      {"{\"batch\": \"nowhere.bat\"}", "batch: cannot read ./nowhere.bat"},
      {"{\"batch_text\": \"\\u0100\"}", "batch_text: not a text of Latin-1 characters"},
      {"{\"interrupt\": \"0x60=1,0x1FFFF\"}",
       "--interrupt 0x60=1,0x1FFFF: \"0x1FFFF\" is not a 16-bit value"},
      {"{\"batch\": \"../tests/fixtures/worked.bat\", \"fault\": \"z-block\","
       " \"pc98\": {\"cursor_title\": \"Editor\"}}",
       "a PC-98 scenario needs batch, pc98.cursor_title, expect.exit_code and "
       "expect.batch_position, and nothing of fault"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::vector<Scenario> s =
        scenario_table::load_text(std::string("{\"t\": ") + c.fields + "}", ".", &error);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].error, c.error) << c.fields;
  }
}

}  // namespace
