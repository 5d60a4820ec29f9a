// pick-sim --check and --to-dos, run as commands: one small file for every
// kind of finding, the examples that must pass, the Japanese report, and the
// conversion to DOS text with its refusal.
#include <ctype.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/dos_heap.h"
#include "tests/run_sim.h"

namespace {

// Runs one check as a command: writes bytes to a temporary file called name, puts extra between
// "--check" and the file's path, and hands env to the run. The name matters to the callers,
// because findings begin with it ("MENU.BAT:3: ...") and the tests match on that prefix.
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
  // The last line gets its CR LF too, so a case about an unfinished last line adds that line after
  // the call, as in dos({...}) + "REM B".
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// A row pins two things: the finding that must be in the report, and the exit status, which
// follows the worst finding. A row with status 1 therefore also proves that its file raises no
// error beside the warning.
TEST(Check, EveryFindingOnItsLine) {
  // The sizes in the rows are chosen to fall just past a limit. "ECHO %%" and 122 x's are 129
  // bytes as stored, but %% counts once, which makes 128, one more than COMMAND.COM runs. In the
  // option line that is cut, ":PICK = -Q" (10), 241 blanks and "-e " (3) fill 254 bytes, so byte
  // 255 is the backslash and the rest of "\e[7m" is lost. A finding about the whole file has no
  // line number, so its text starts with a blank.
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
      {"last line runs pick", "GOTO M\r\nREM A\r\nEXIT\r\n:M\r\nPICK",
       "5: error: this last line runs pick but does not end in CR LF", 2},
      {"last line's GOTO", dos({"PICK", "GOTO E", "REM A", "GOTO E", ":E"}) + "IF EXIST X GOTO E",
       "6: error: this last line does not end in CR LF: COMMAND.COM ends the batch file when it "
       "reads the end of the file, so its GOTO does nothing", 2},
      {"Ctrl-Z", dos({"PICK", "REM A", "GOTO E", ":E"}) + "\x1A" + dos({"REM B"}),
       "5: error: Ctrl-Z inside the file: pick and COMMAND.COM stop reading here, and 1 more lines",
       2},
      {"long line", dos({"PICK", "REM A", "ECHO %%" + std::string(122, 'x'), "GOTO E", ":E"}),
       "3: warning: COMMAND.COM reads this line as 128 bytes and runs only the first 127", 1},
      {"runs on", dos({"PICK", "GOTO E", "REM A", "ECHO A", "IF ERRORLEVEL 1 GOTO E", "REM B",
                       "GOTO E", ":E"}),
       "3: warning: the commands of \"A\" run on into the entry \"B\" (line 6)", 1},
      {"title above pick", dos({"REM Main menu", "PICK", "GOTO E", "REM A", "GOTO E", ":E"}),
       "1: error: the title \"Main menu\" stands above the line that runs pick (line 2): it is "
       "entry 1 of the menu, and choosing it runs pick again", 2},
      {"no label", dos({"PICK", "REM A", "IF \"%1\"==\"\" GOTO NOWHERE", ":E"}),
       "3: error: GOTO NOWHERE: the file has no label :NOWHERE", 2},
      {"no label, the name cut at a dot", dos({"PICK", "REM A", "GOTO WIN3.1", ":WIN3.1"}),
       "3: error: GOTO WIN3.1: COMMAND.COM reads the name only up to the \".\", as WIN3, and the "
       "file has no label :WIN3 (a label's name goes on up to a blank)", 2},
      {"GOTO to another label", dos({"PICK", "GOTO E", "REM Printer setup", "GOTO PRINTER_SETUP",
                                     ":PRINTER_TEST", "GOTO E", ":PRINTR_SETUP", ":E"}),
       "4: error: GOTO PRINTER_SETUP goes to the label :PRINTER_TEST at line 5: COMMAND.COM "
       "compares only the first 8 characters, PRINTER_", 2},
      {"two labels", dos({"PICK", "REM A", "GOTO end", ":END", ":EndOfIt1", ":end"}),
       "6: warning: the label :end is at line 4 already, and GOTO takes the first", 1},
      {"two labels of 8 characters", dos({"PICK", "REM A", "GOTO E", ":INSTALL_DOS", ":INSTALL_WIN", ":E"}),
       "5: warning: the labels :INSTALL_DOS (line 4) and :INSTALL_WIN both read as :INSTALL_ to "
       "COMMAND.COM, which compares 8 characters: GOTO INSTALL_WIN goes to line 4", 1},
      {"title cut", dos({":PICK = -l 6", "PICK", "REM Calculator", "GOTO E", ":E"}),
       "3: warning: the title is cut to 6 bytes: \"Calcul\"", 1},
      {"title line beyond a read", dos({":PICK = -L 1,1 -l 300", "PICK", "REM " + std::string(300, 't'), "GOTO E", ":E"}),
       "3: warning: the line is 304 bytes long and pick keeps its first 255, so the title is cut to "
       "251 bytes", 1},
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
      // The message's backspace takes the '-' back: "(  -w )" on the console.
      {"option letter", dos({":PICK = -w", "PICK", "REM A"}),
       "1: error: pick refuses the options: pick: batch file option error (  -w )", 2},
      {"option line without =", dos({":PICK -P ::", "PICK", "REM A", "GOTO E", ":E"}),
       "1: warning: pick takes no options from this line: an option line has \"=\" after :PICK; "
       "write it as \":PICK = -P ::\"", 1},
      {"no option sign", dos({":PICK = /c 2", "PICK", "REM A", "GOTO E", ":E"}),
       "1: warning: pick ignores \"/c 2\": it takes options up to the first word that does not "
       "begin with \"-\"", 1},
      {"option line beyond a read",
       dos({":PICK = -Q" + std::string(241, ' ') + "-e \\e[7m -c 2", "PICK", "REM A", "GOTO E", ":E"}),
       "1: warning: the option line is 264 bytes long and pick keeps its first 255, so it cuts "
       "\"\\e[7m\" to \"\\\"", 1},
      {"options beyond a read",
       dos({":PICK = -Q" + std::string(250, ' ') + "-c 2", "PICK", "REM A", "GOTO E", ":E"}),
       "1: warning: the option line is 264 bytes long and pick keeps its first 255, so it loses "
       "\"-c 2\"", 1},
      {"no titles", dos({"PICK", "ECHO nothing"}),
       " error: no line begins with the entry marker \"REM \"", 2},
  };
  for (const auto& c : cases) {
    SimResult r = check("MENU.BAT", c.bytes);
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    // The finding is searched for, not compared with the whole report, since the closing line and
    // other findings may stand around it. A row may also stop before the advice at the end of a
    // finding.
    EXPECT_NE(r.out.find(std::string("MENU.BAT:") + c.line), std::string::npos)
        << c.what << "\n" << r.out;
    // Findings belong to the report on standard output, even when the status is 2.
    EXPECT_EQ(r.err, "") << c.what;
  }
}

// What the real COMMAND.COM runs as written, which the check must pass
// (tests/dos/check_real.py runs such files).
TEST(Check, FilesThatRunAsWrittenAreClean) {
  // NEXT.BAT must lie in the folder before the checks run: "NEXT" and "next.bat x" end their
  // entries only because a batch file of that name is there to take COMMAND.COM away. Without it
  // the commands of "A" would run on into "B".
  temp_file("NEXT.BAT", dos({"@ECHO OFF"}));
  // These are near neighbours of the rows above that must not be reported. A last line without CR
  // LF is an error when it holds a GOTO or runs pick, but passes when it is a title, which has
  // nothing to run.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      // 129 bytes as stored, 127 as COMMAND.COM counts them
      {"%% counts once", dos({"PICK", "GOTO E", "REM A",
                              "FOR %%E IN (" + std::string(104, 'x') + ") DO ECHO %%E", "GOTO E", ":E"})},
      {"a long remark", dos({":PICK = -T \"@REM \"", "PICK", "GOTO E", "REM " + std::string(200, 'r'),
                             "@REM A", "GOTO E", ":E"})},
      {"chained batch files", dos({"PICK", "GOTO E", "REM A", "NEXT", "REM B", "next.bat x", "REM C", ":E"})},
      {"a last title without CR LF", dos({"PICK", "GOTO E", "REM A", "GOTO E", ":E"}) + "REM B"},
      {"labels as GOTO finds them", dos({"PICK", "GOTO :E", "REM A", "goto\te", ";: E "})},
  };
  for (const auto& c : cases) {
    SimResult r = check("MENU.BAT", c.bytes);
    // Status 0 excludes warnings as well as errors, so the status alone is enough here.
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
  }
}

TEST(Check, TheExamplesPass) {
  for (const char* name : {"menu.bat", "nihongo.bat", "pc98-basic.bat", "pc98-columns.bat",
                           "pc98-horizontal.bat", "pc98-nihongo.bat"}) {
    // The examples are checked where they lie in the source tree, so the batch files beside them
    // count as they would for a user.
    SimResult r = run_sim({"--check", source_path(std::string("examples/") + name)});
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
    EXPECT_NE(r.out.find("0 errors, 0 warnings\n"), std::string::npos) << r.out;
    // This looks just for the heap figures being there; MemoryOfTheDosBuilds tests the numbers.
    EXPECT_NE(r.out.find("heap bytes used/there: " + std::string(sim::DOS_BUILDS[0].name) + " "),
              std::string::npos)
        << r.out;
  }
}

// The options of a run reach the check: the tail and the environment.
TEST(Check, ReadsTheOptionsAsPickDoes) {
  // "Calculator" is 10 bytes long, so a limit of 4 or 5 must cut it. The two limits differ so that
  // the reported number tells which source was read.
  std::string menu = dos({"PICK", "REM Calculator", "GOTO E", ":E"});
  // With no options the same file passes, which ties the findings below to the tail and the
  // environment.
  EXPECT_EQ(check("MENU.BAT", menu).status, 0);
  SimResult tail = check("MENU.BAT", menu, {"--tail", " -l 4"});
  EXPECT_NE(tail.out.find("the title is cut to 4 bytes"), std::string::npos) << tail.out;
  SimResult env = check("MENU.BAT", menu, {}, {{"PICK", "-l 5"}});
  EXPECT_NE(env.out.find("the title is cut to 5 bytes"), std::string::npos) << env.out;
  SimResult refused = check("MENU.BAT", menu, {"--tail", " -r 0"});
  EXPECT_EQ(refused.status, 2);
  // The refused option came from the tail and not from a line of the file, so no line number
  // follows the name. The same refusal for a :PICK line is reported as "MENU.BAT:1:".
  EXPECT_NE(refused.out.find("MENU.BAT: error: pick refuses the options: pick:"), std::string::npos)
      << refused.out;
}

// A menu of n long titles, one GOTO after each.
std::string big_menu(long n) {
  std::string big = ":E\r\nPICK\r\n";
  for (long i = 1; i <= n; ++i)
    big += "REM A title that takes room, number " + std::to_string(i) + ", to fill the heap\r\nGOTO E\r\n";
  return big;
}

// The count of bytes the report writes after the first `before` in out
// ("56,848"), or -1.
long bytes_after(const std::string& out, const std::string& before) {
  size_t at = out.find(before);
  if (at == std::string::npos) return -1;
  long n = 0;
  // Commas are skipped and the first other character ends the number: "56,848/" gives 5, 56, 568,
  // 5684, 56848. If before is found but no digit follows, the result is 0, not -1. The cast keeps
  // isdigit defined for bytes above 7Fh, which UTF-8 text may hold.
  for (at += before.size(); at < out.size() && (isdigit((unsigned char)out[at]) || out[at] == ','); ++at)
    if (out[at] != ',') n = n * 10 + (out[at] - '0');
  return n;
}

// The figures follow the DOS builds at hand (dos_memory_edge_* run the
// programs themselves at the edges): for each, the largest menu the check
// holds, found by bisection; one entry more is reported on the entry that
// does not fit, read or laid out, with the heap's size. Listed, the titles
// are only read; with a page for each entry and long labels, the layout
// runs out first.
TEST(Check, MemoryOfTheDosBuilds) {
  // With no build the loops below would not run at all and the test would pass without testing
  // anything.
  ASSERT_GT(sim::DOS_BUILD_COUNT, 0u) << "no DOS build: nasm and a -m16 g++ make PICK386.EXE";
  const struct {
    const char* tail;
    const char* runs_out;  // "reading", "laying out", or either (null)
  } cases[] = {
      {"", nullptr},
      {" -O", "reading"},
      {" -r 1 -U %9d%9d%9d%9d%9d%9d%9d%9d", "laying out"},
  };
  for (size_t b = 0; b < sim::DOS_BUILD_COUNT; ++b) {
    const sim::DosBuild& build = sim::DOS_BUILDS[b];
    const std::string name = build.name;
    // The heap's size is worked out from the build's own figures, so the test holds when a rebuilt
    // program moves the start of its heap.
    const long room = (long)(sim::dos_heap_end() - build.heap_start);
    for (const auto& c : cases) {
      auto report = [&](long n) { return check("BIG.BAT", big_menu(n), {"--tail", c.tail}).out; };
      // Looks for an error of this build alone. Another build may run out at a smaller menu, and
      // that must not steer this bisection.
      auto holds = [&](const std::string& out) {
        return out.find("error: " + name + " ") == std::string::npos;
      };
      long low = 1, high = 4000;  // low holds, high does not
      // The bisection needs both ends to be what it takes them for; if one were not, it would
      // close in on that end and report a false edge.
      ASSERT_TRUE(holds(report(low))) << name << c.tail;
      ASSERT_FALSE(holds(report(high))) << name << c.tail;
      // Each round keeps "low holds, high does not" and halves the gap: the first mid is 2000, and
      // at most 12 rounds bring 3999 down to 1. Then high is low + 1, the smallest menu that does
      // not fit.
      while (high - low > 1) {
        long mid = (low + high) / 2;
        (holds(report(mid)) ? low : high) = mid;
      }
      std::string held = report(low);
      // The search for the name starts at the label, so an earlier mention of the build is passed
      // over. If the label is missing, the inner find gives npos, the outer one does too, and the
      // assertion below catches it.
      size_t used = held.find(name + " ", held.find("heap bytes used/there: "));
      ASSERT_NE(used, std::string::npos) << held;
      // Cutting the text at the build's name leaves the "/" of "used/there" behind, so the first
      // "/" left is the one before the size of this build's heap.
      EXPECT_EQ(bytes_after(held.substr(used), "/"), room) << held;
      // The entry that does not fit, and its line: entry k stands on line
      // 2k + 1.
      std::string over = report(high);
      std::string reading = "error: " + name + " runs out of memory reading this entry, ";
      std::string placing = "error: " + name + " reads all " + std::to_string(high) +
                            " entries but runs out of memory laying out this one, ";
      size_t at = over.find(reading);
      bool read = at != std::string::npos;
      // Running out while reading has its own wording; if that is absent, the layout's message
      // must be there. From here on, at is the start of whichever was found, and the checks below
      // measure from it.
      if (!read) at = over.find(placing);
      ASSERT_NE(at, std::string::npos) << over;
      if (c.runs_out != nullptr) EXPECT_EQ(read ? "reading" : "laying out", std::string(c.runs_out)) << over;
      // Both messages put the entry's number right after the text matched, and atol stops at the "
      // of " or the comma behind it.
      long k = atol(over.c_str() + at + (read ? reading : placing).size());
      if (read) EXPECT_EQ(k, high) << over;  // the entries before it were all read
      // The layout may run out at an earlier entry than the last, so there the number is just held
      // to the menu's range.
      EXPECT_TRUE(k >= 1 && k <= high) << over;
      std::string line = "BIG.BAT:" + std::to_string(2 * k + 1) + ": ";
      // The file name and line must stand directly before "error:". For k = 500 that is
      // "BIG.BAT:1001: ".
      EXPECT_EQ(over.compare(at - line.size(), line.size(), line), 0) << over;
      std::string tail = read ? " of " + std::to_string(high) + " (its heap holds "
                              : ", on the screen (its heap holds ";
      size_t figure = over.find(std::to_string(k) + tail, at);
      ASSERT_NE(figure, std::string::npos) << over;
      EXPECT_EQ(bytes_after(over.substr(figure), "(its heap holds "), room) << over;
      // For a build that runs out, the report writes ">" and the heap's size after its name.
      EXPECT_EQ(bytes_after(over, name + " >"), room) << over;
    }
  }
}

TEST(Check, JapaneseWithJaOrTheLocale) {
  std::string menu = dos({"PICK", "REM A", "GOTO NOWHERE"});
  const char* expected = "MENU.BAT:3: エラー: GOTO NOWHERE: ラベル :NOWHERE がないため";
  for (const SimResult& r : {check("MENU.BAT", menu, {"--ja"}),
                             check("MENU.BAT", menu, {}, {{"LANG", "ja_JP.UTF-8"}})}) {
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 matches at the start of the text alone, so the finding must open the
    // report.
    EXPECT_EQ(r.out.rfind(expected, 0), 0u) << r.out;
  }
  // The same file under a locale that is not Japanese gives the English text, on the same line.
  EXPECT_EQ(check("MENU.BAT", menu, {}, {{"LANG", "C.UTF-8"}}).out.rfind("MENU.BAT:3: error:", 0),
            0u);
}

TEST(ToDos, WritesShiftJisWithCrLf) {
  // The first row mixes what the conversion must handle: the byte order mark goes, LF and CR alone
  // both become CR LF, and the last line gains one. U+FF71 becomes the single byte B1h, U+2460 the
  // pair 87h 40h, U+00A5 5Ch and U+FF5E 81h 60h. In the second row the missing CR LF goes in
  // before the Ctrl-Z, not after it.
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
    // The output name is relative and the file is read back from temp_dir(), the folder the run
    // writes it to.
    run.args = {"--to-dos", "OUT.BAT", temp_file("IN.BAT", c.in)};
    SimResult r = run_sim(run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(temp_dir() + "/OUT.BAT"), c.out);
  }
  // --report says what the conversion changed.
  SimRun told;
  // The counts expected below follow from this input: LF alone ends the first line and "REM c"
  // (2), CR alone ends "REM a" (1), "REM b" is already right, and "REM d" has no line end, so one
  // is added.
  told.args = {"--to-dos", "OUT.BAT", "--report", "changes.json",
               temp_file("IN.BAT", "\xEF\xBB\xBFREM \xE9\x9B\xBB\nREM a\rREM b\r\nREM c\nREM d")};
  EXPECT_EQ(run_sim(told).status, 0);
  EXPECT_EQ(read_file(temp_dir() + "/changes.json"),
            "{\n  \"from_utf8\": true,\n  \"byte_order_mark\": true,\n  \"lf_alone\": 2,\n"
            "  \"cr_alone\": 1,\n  \"last_line_end\": true\n}\n");
  // With --check the written file is checked.
  SimRun both;
  // The input has LF line ends, which a check of IN.BAT itself would report as errors. Status 0
  // and the name OUT.BAT in the report show that the converted file is the one checked.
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
    // An OUT.BAT left by an earlier conversion would make the last expectation fail, or hide
    // whether this run wrote anything.
    unlink((temp_dir() + "/OUT.BAT").c_str());
    run.args = {"--to-dos", "OUT.BAT",
                temp_file("IN.BAT", std::string("PICK\nREM \xE9\x9B\xBB") + ch + "\n")};
    SimResult r = run_sim(run);
    EXPECT_EQ(r.status, 2);
    // The position counts characters, not bytes: "REM " is 4, the kanji is the 5th and ch the 6th,
    // though in UTF-8 ch starts at byte 8.
    EXPECT_EQ(r.err.rfind(std::string("pick-sim: IN.BAT:2: character 6 (\"") + ch + "\", U+", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("has no Shift-JIS form; nothing written\n"), std::string::npos);
    // read_file gives an empty string here, which shows that the refusal left no partial output,
    // not even the good first line.
    EXPECT_EQ(read_file(temp_dir() + "/OUT.BAT"), "");
  }
}

}  // namespace
