// pick-sim --check and --to-dos, run as commands: one small file for every
// kind of finding, the examples that must pass, the Japanese report, and the
// conversion to DOS text with its refusal.
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_sim.h"

namespace {

SimResult check(const std::string& name, const std::string& bytes,
                std::vector<std::string> extra = {}, std::map<std::string, std::string> env = {}) {
  SimRun run;
  run.args = {"--check"};
  run.args.insert(run.args.end(), extra.begin(), extra.end());
  run.args.push_back(temp_file(name, bytes));
  run.env = env;
  return run_sim(run);
}

// Lines joined with CR LF, as a DOS batch file has them.
std::string dos(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

TEST(Check, EveryFindingOnItsLine) {
  const struct {
    const char* what;
    std::string bytes;
    const char* line;  // the report's line that must be there, from its "NAME:"
    int status;
  } cases[] = {
      {"UTF-8", dos({"PICK", "REM \xE9\x9B\xBB\xE5\x8D\x93", "GOTO E", ":E"}),
       "2: error: the file is UTF-8, not Shift-JIS (\"\xE9\x9B\xBB\xE5\x8D\x93\")", 2},
      {"no Shift-JIS", dos({"PICK", "REM A\xFD", "GOTO E", ":E"}),
       "2: error: byte FDh at column 6 is no Shift-JIS character", 2},
      {"LF alone", "PICK\r\nREM A\nGOTO E\r\n:E\n",
       "2: error: the line ends in LF alone (2 lines of the file do)", 2},
      {"CR alone", "PICK\r\nREM A\rGOTO E\r\n:E\r\n",
       "2: error: the line ends in CR without LF", 2},
      {"last line", "PICK\r\nREM A\r\nGOTO E\r\n:E",
       "4: warning: the last line does not end in CR LF", 1},
      {"Ctrl-Z", dos({"PICK", "REM A", "GOTO E", ":E"}) + "\x1A" + dos({"REM B"}),
       "5: error: Ctrl-Z inside the file: pick and COMMAND.COM stop reading here, and 1 more lines",
       2},
      {"long line", dos({"PICK", "REM A", "ECHO " + std::string(123, 'x'), "GOTO E", ":E"}),
       "3: warning: the line is 128 bytes long", 1},
      {"runs on", dos({"PICK", "GOTO E", "REM A", "ECHO A", "IF ERRORLEVEL 1 GOTO E", "REM B",
                       "GOTO E", ":E"}),
       "3: warning: the commands of \"A\" run on into the entry \"B\" (line 6)", 1},
      {"no label", dos({"PICK", "REM A", "GOTO NOWHERE", ":E"}),
       "3: error: GOTO NOWHERE: the file has no label :NOWHERE", 2},
      {"two labels", dos({"PICK", "REM A", "GOTO end", ":END", ":EndOfIt1", ":endofit12"}),
       "6: warning: the label :endofit12 is at line 5 already", 1},
      {"title cut", dos({":PICK = -l 6", "PICK", "REM Calculator", "GOTO E", ":E"}),
       "3: warning: the title is cut to 6 bytes: \"Calcul\"", 1},
      {"page title cut", dos({":PICK = -P :: -m 4", "PICK", "::Games", "REM A", "GOTO E", ":E"}),
       "3: warning: the page title is cut to 4 bytes: \"Game\"", 1},
      {"overlap", dos({":PICK = -c 2 -C 4 -r 1", "PICK", "REM Long one", "GOTO E", "REM B",
                       "GOTO E", ":E"}),
       "3: warning: on page 1 the entry \"Long one\" (8 columns wide) runs into \"B\" beside it",
       1},
      {"right edge", dos({":PICK = -L 75,5", "PICK", "REM Calculator", "GOTO E", ":E"}),
       "3: warning: on page 1 the entry \"Calculator\" runs past column 80", 1},
      {"below", dos({":PICK = -L 10,24 -r 3", "PICK", "REM A", "GOTO E", "REM B", "GOTO E",
                     "REM C", "GOTO E", ":E"}),
       "5: warning: on page 1 the entry \"B\" lies on row 26", 1},
      {"page split", dos({":PICK = -P :: -r 1", "PICK", "GOTO E", "::Tools", "REM A", "GOTO E",
                          "REM B", "GOTO E", ":E"}),
       "7: warning: the page \"Tools\" holds 1 entries (rows x columns: 1 x 1): from \"B\" on", 1},
      {"empty page title", dos({":PICK = -P ::", "PICK", "GOTO E", "::Tools", "::Games",
                                "REM A", "GOTO E", ":E"}),
       "4: warning: the page title \"Tools\" has no entries", 1},
      {"option line", dos({":PICK = -c 0", "PICK", "REM A"}),
       "1: error: pick refuses the options: pick: batch file option error ( -c 0 )", 2},
      {"no titles", dos({"PICK", "ECHO nothing"}),
       " error: no line begins with the entry marker \"REM \"", 2},
  };
  for (const auto& c : cases) {
    SimResult r = check("MENU.BAT", c.bytes);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string("MENU.BAT:") + c.line), std::string::npos)
        << c.what << "\n" << r.out;
    EXPECT_EQ(r.err, "") << c.what;
  }
}

TEST(Check, TheExamplesPass) {
  for (const char* name : {"menu.bat", "nihongo.bat", "pc98-basic.bat", "pc98-columns.bat",
                           "pc98-horizontal.bat", "pc98-nihongo.bat"}) {
    SimResult r = run_sim({"--check", source_path(std::string("examples/") + name)});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
    EXPECT_NE(r.out.find("0 errors, 0 warnings\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("heap bytes used/there: PICK.EXE "), std::string::npos) << r.out;
  }
}

// The options of a run reach the check: the tail and the environment.
TEST(Check, ReadsTheOptionsAsPickDoes) {
  std::string menu = dos({"PICK", "REM Calculator", "GOTO E", ":E"});
  EXPECT_EQ(check("MENU.BAT", menu).status, 0);
  SimResult tail = check("MENU.BAT", menu, {"--tail", " -l 4"});
  EXPECT_NE(tail.out.find("the title is cut to 4 bytes"), std::string::npos) << tail.out;
  SimResult env = check("MENU.BAT", menu, {}, {{"PICK", "-l 5"}});
  EXPECT_NE(env.out.find("the title is cut to 5 bytes"), std::string::npos) << env.out;
  SimResult refused = check("MENU.BAT", menu, {"--tail", " -r 0"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("MENU.BAT: error: pick refuses the options: pick:"), std::string::npos)
      << refused.out;
}

TEST(Check, MemoryOfTheDosBuilds) {
  std::string big = ":E\r\nPICK\r\n";
  for (int i = 1; i <= 500; ++i)
    big += "REM A title that takes room, number " + std::to_string(i) + ", to fill the heap\r\nGOTO E\r\n";
  // PICK.EXE reads all 500 and has room to lay out 398 of them; PICK386.EXE
  // runs out reading entry 423 (dos_memory_edge_* run the programs at their edges). The
  // figures follow the heap starts in pick-sim/dos_heap.cc.
  SimResult menu = check("BIG.BAT", big);
  EXPECT_EQ(menu.status, 2);
  EXPECT_NE(menu.out.find("BIG.BAT:799: error: PICK.EXE reads all 500 entries but runs out of "
                          "memory laying out this one, 399, on the screen (its heap holds 56,896 "
                          "bytes)"),
            std::string::npos)
      << menu.out;
  EXPECT_NE(menu.out.find("BIG.BAT:847: error: PICK386.EXE runs out of memory reading this "
                          "entry, 423 of 500"),
            std::string::npos)
      << menu.out;
  // Listed (-O), they are read only: PICK.EXE holds them.
  SimResult list = check("BIG.BAT", big, {"--tail", " -O"});
  EXPECT_EQ(list.out.find("PICK.EXE runs out"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("heap bytes used/there: PICK.EXE 44,176/56,896, PICK386.EXE >41,552"),
            std::string::npos)
      << list.out;
}

TEST(Check, JapaneseWithJaOrTheLocale) {
  std::string menu = dos({"PICK", "REM A", "GOTO NOWHERE"});
  const char* expected = "MENU.BAT:3: エラー: GOTO NOWHERE: ラベル :NOWHERE がないため";
  for (const SimResult& r : {check("MENU.BAT", menu, {"--ja"}),
                             check("MENU.BAT", menu, {}, {{"LANG", "ja_JP.UTF-8"}})}) {
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind(expected, 0), 0u) << r.out;
  }
  EXPECT_EQ(check("MENU.BAT", menu, {}, {{"LANG", "C.UTF-8"}}).out.rfind("MENU.BAT:3: error:", 0),
            0u);
}

TEST(ToDos, WritesShiftJisWithCrLf) {
  const struct {
    std::string in, out;
  } cases[] = {
      // UTF-8 with its byte order mark, LF and CR line ends, no last line end
      {"\xEF\xBB\xBFREM \xE9\x9B\xBB\xE5\x8D\x93\nREM \xEF\xBD\xB1\rREM \xE2\x91\xA0 \xC2\xA5 \xEF\xBD\x9E",
       "REM \x93\x64\x91\xEC\r\nREM \xB1\r\nREM \x87\x40 \x5C \x81\x60\r\n"},
      // Shift-JIS already: only the line ends change; a closing Ctrl-Z stays last
      {"REM \x93\x64\x91\xEC\nGOTO E\x1A", "REM \x93\x64\x91\xEC\r\nGOTO E\r\n\x1A"},
  };
  for (const auto& c : cases) {
    SimRun run;
    run.args = {"--to-dos", "OUT.BAT", temp_file("IN.BAT", c.in)};
    SimResult r = run_sim(run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(temp_dir() + "/OUT.BAT"), c.out);
  }
  // With --check the written file is checked.
  SimRun both;
  both.args = {"--to-dos", "OUT.BAT", "--check", temp_file("IN.BAT", "PICK\nREM A\nGOTO E\n:E\n")};
  SimResult r = run_sim(both);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("OUT.BAT: 1 page, 1 entry; ", 0), 0u) << r.out;
}

TEST(ToDos, RefusesACharacterWithoutShiftJis) {
  SimRun run;
  // U+2170 SMALL ROMAN NUMERAL ONE: only in cp932's IBM extensions, which a
  // PC-9800 lacks; U+1F600 in no Shift-JIS at all.
  for (const char* ch : {"\xE2\x85\xB0", "\xF0\x9F\x98\x80"}) {
    unlink((temp_dir() + "/OUT.BAT").c_str());
    run.args = {"--to-dos", "OUT.BAT",
                temp_file("IN.BAT", std::string("PICK\nREM \xE9\x9B\xBB") + ch + "\n")};
    SimResult r = run_sim(run);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(std::string("pick-sim: IN.BAT:2: character 6 (\"") + ch + "\", U+", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("has no Shift-JIS form; nothing written\n"), std::string::npos);
    EXPECT_EQ(read_file(temp_dir() + "/OUT.BAT"), "");
  }
}

}  // namespace
