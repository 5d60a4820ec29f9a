// COMMAND.COM 4.00's reading of batch lines. Every row's outcome was seen
// in a run of the real COMMAND.COM 4.00 (tests/dos/check_real.py runs
// files that depend on them).
#include "check/command_com.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

std::string x(size_t n) { return std::string(n, 'x'); }

TEST(CommandCom, CountsALineAsReadBatDoes) {
  const struct {
    std::string text;
    long length;
  } cases[] = {
      {"ECHO " + x(121) + "E", 127},
      {"ECHO " + x(122) + "E", 128},
      {"@ECHO " + x(121) + "E", 127},       // counted from after the '@'
      {"  @ECHO " + x(121) + "E", 127},     // and after the blanks before it
      {"  ECHO " + x(120) + "E", 128},      // blanks count on a line without '@'
      {"ECHO %%" + x(120) + "E", 127},      // "%%" is one byte
      {"ECHO %1" + x(119) + "E", 125},      // a parameter counts as its value
      {"ECHO %NOPE%" + x(116) + "E", 123},  // a variable as its value, after its '%'
      {"ECHO 100%", 9},
      {"ECHO %X and more", 16},             // no closing '%': the text as it stands
  };
  for (const auto& c : cases) EXPECT_EQ(command_length(c.text), c.length) << c.text;
}

TEST(CommandCom, GoesToTheFirstLabelThatGotoMatches) {
  const struct {
    const char* argument;  // GOTO's
    const char* label;     // a label line's name
    bool matches;
  } cases[] = {
      {"END", "end", true},
      {":end", "END", true},                      // one separator before the name is skipped
      {"PRINTER_SETUP", "PRINTER_TEST", true},    // 8 characters compared
      {"PRINTER", "PRINTER_SETUP", false},        // a shorter name is the whole label
      {"PRINTER", "PRINTER", true},
      {"WIN3.1", "WIN3.1", false},                // the name ends at the dot
      {"WIN3.1", "WIN3", true},
      {"ABCDEFGH.X", "ABCDEFGHY", false},         // with 8 before it, the extension counts
      {"ABCDEFGH.X", "ABCDEFGHX", true},
      {"END", "END,x", false},                    // a label's name goes on to a blank
      {"A:END", "END", true},                     // a drive is no part of the name
      {"\x83\x81\x83\x6A", "\x83\x81\x83\x6A", true},  // Shift-JIS pairs as they stand
      {"\x83\x81\x83\x6A", "\x83\x81\x83\x4A", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(goto_matches(goto_name(c.argument), c.label), c.matches) << c.argument << " " << c.label;

  GotoName g = goto_name("Win3.1 rest");
  EXPECT_EQ(g.written, "Win3.1");
  EXPECT_EQ(g.name, "Win3.1");
  EXPECT_EQ(g.compared, "WIN3");
  EXPECT_EQ(g.stop, '.');
  g = goto_name("printer_setup");
  EXPECT_EQ(g.compared, "PRINTER_");
  EXPECT_EQ(g.stop, 0);
}

TEST(CommandCom, LabelLines) {
  const struct {
    const char* text;
    const char* name;  // null: no label line
  } cases[] = {
      {";:END", "END"},  // delimiters before the ':' are passed over
      {": END ", "END"},
      {":PICK = -c 2", "PICK"},
      {"@:END", nullptr},
      {"REM :END", nullptr},
  };
  for (const auto& c : cases) {
    std::string name;
    EXPECT_EQ(label_of(c.text, &name), c.name != nullptr) << c.text;
    if (c.name != nullptr) EXPECT_EQ(name, c.name) << c.text;
  }
}

TEST(CommandCom, WhatACommandDoesToTheFlow) {
  const struct {
    const char* text;
    CommandKind kind;
    bool conditional, internal;
    const char* word;
    const char* argument;
  } cases[] = {
      {"GOTO END", GOTO_COMMAND, false, true, "GOTO", "END"},
      {"@goto\tEND", GOTO_COMMAND, false, true, "goto", "END"},
      {"IF EXIST X.BAT GOTO DONE", GOTO_COMMAND, true, true, "GOTO", "DONE"},
      {"IF NOT ERRORLEVEL 1 EXIT", EXIT_COMMAND, true, true, "EXIT", ""},
      {"IF %1==x GOTO A", GOTO_COMMAND, true, true, "GOTO", "A"},
      {"IF \"%1\" == \"\" GOTO A", GOTO_COMMAND, true, true, "GOTO", "A"},
      {"IF x GOTO A", OTHER_COMMAND, false, false, "", ""},  // "Syntax error"
      {"REM Editor", REM_COMMAND, false, true, "REM", "Editor"},
      {"CALL MARK x", CALL_COMMAND, false, true, "CALL", "MARK x"},
      {"ECHO.", OTHER_COMMAND, false, true, "ECHO.", "."},
      {"NEXT", OTHER_COMMAND, false, false, "NEXT", ""},
      {"next.bat a b", OTHER_COMMAND, false, false, "next.bat", "a b"},
      {"C:REM x", OTHER_COMMAND, false, false, "C:REM", "x"},
  };
  for (const auto& c : cases) {
    Command got = command_of(c.text);
    EXPECT_EQ(got.kind, c.kind) << c.text;
    EXPECT_EQ(got.conditional, c.conditional) << c.text;
    EXPECT_EQ(got.internal, c.internal) << c.text;
    EXPECT_EQ(got.word, c.word) << c.text;
    EXPECT_EQ(got.argument, c.argument) << c.text;
  }
}

}  // namespace
}  // namespace sim
