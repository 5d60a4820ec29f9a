// The interactive menu through pick-sim as a child process: the table of
// scenarios (tests/scenarios), codes and registers of a key interrupt, and
// whole screens of every layout and of the -D look with Japanese titles.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pick-sim/report.h"
#include "tests/menu_runs.h"
#include "tests/run_sim.h"
#include "tests/scenario_table.h"

namespace {

std::string fixture(const std::string& name) { return source_path("tests/fixtures/" + name); }

SimResult run(std::vector<std::string> args, bool screen = false) {
  SimRun r;
  r.args = std::move(args);
  r.report = true;
  r.screen = screen;
  return run_sim(r);
}

// The objects of the report's interrupt_calls, each as its JSON text.
std::vector<std::string> calls(const SimResult& r) {
  std::string array = json_field(r.report, "interrupt_calls");
  std::vector<std::string> out;
  for (size_t at = array.find('{'); at != std::string::npos; at = array.find('{', at + 1))
    out.push_back(array.substr(at, array.find('}', at) - at + 1));
  return out;
}

using menu_runs::screen;

std::string blanks(int n) { return std::string(n, ' '); }

// As the DOS runner starts pick-sim: in a folder that holds the batch file
// under the name in the batch block, standard input /dev/null or a file,
// exactly the scenario's environment.
TEST(MenuCli, ScenarioTable) {
  int ran = 0;
  for (const scenario_table::Scenario& s : scenario_table::load_all()) {
    SCOPED_TRACE(s.file);
    ASSERT_EQ(s.error, "");
    SimRun run;
    run.args = scenario_table::pick_sim_options(s);
    if (s.batch_absent)
      unlink((temp_dir() + "/" + s.batch_name).c_str());
    else
      temp_file(s.batch_name, s.batch);
    run.report = true;
    run.console = true;
    run.stdin_file = s.has_stdin ? temp_dir() + "/" + temp_file("STDIN.TXT", s.stdin_bytes)
                                 : "/dev/null";
    for (const auto& e : s.env) run.env[e.first] = e.second;
    SimResult r = run_sim(run);
    ++ran;
    scenario_table::RunResult result;
    result.exit_code = r.status;
    result.has_position = !json_field(r.report, "batch_position").empty();
    result.batch_position = (uint32_t)atol(json_field(r.report, "batch_position").c_str());
    result.out = r.out;
    result.console = r.console;
    // pick-sim says so when it stopped a run that waited for keys in vain.
    result.err = r.err;
    const std::string ran_out = "pick-sim: keys ran out\n";
    if (r.status == 125 && result.err.size() >= ran_out.size() &&
        result.err.compare(result.err.size() - ran_out.size(), ran_out.size(), ran_out) == 0)
      result.err.resize(result.err.size() - ran_out.size());
    for (const std::string& failure : scenario_table::failures(s, result))
      ADD_FAILURE() << failure << "\n" << r.err;
    // pick-sim's own report names the same line.
    if (s.has_continues_with)
      EXPECT_EQ(json_field(r.report, "continues_with"),
                s.continues ? sim::json_string(s.continues_with) : "null");
  }
  EXPECT_GT(ran, 0);
}

TEST(MenuCli, CodesFromTheKeyInterruptOnly) {
  struct Case {
    const char* answers;
    const char* options;
    const char* position;
  } cases[] = {
      {"0x60=0xFFFF,0x8000,0x103,0x0D", "-I 0x60", "61"},  // entry 3, chosen by Enter
      {"0x60=0x102", "-I 0x60 -d", "49"},                   // -d: chosen at once
      {"0x60=0x7F04,0x0D", "-I 0x60", "71"},                 // the low byte names it
      {"0x60=0x1FF,0x200,0x109,0x0D", "-I 0x60", "39"},      // no such entries
      {"0x60=0x100,0,0x50,0x0D", "-I 0x60", "49"},           // redraw, Down arrow
      {"0x60=0x1B", "-I 0x60", "17"},
  };
  // Seven entries; entries 1 to 4 continue at 39, 49, 61 and 71, a cancel
  // at 17, after the line that runs PICK.
  std::string bat = batch_file("SEVEN.BAT",
                               "@ECHO OFF\nPICK\nGOTO END\nREM Editor\nREM Calc\nREM Puzzle\n"
                               "REM Mail\nREM News\nREM Backup\nREM Shell\n:END\n");
  for (const Case& c : cases) {
    SimResult r = run({"--interrupt", c.answers, bat, c.options});
    EXPECT_EQ(r.status, 0) << c.answers << r.err;
    EXPECT_EQ(json_field(r.report, "batch_position"), c.position) << c.answers;
  }
  // The keyboard is not read with -I: keys typed there change nothing.
  SimResult waiting = run({"--keys", "Enter", "--interrupt", "0x60=0xFFFF", bat, "-I", "0x60"});
  EXPECT_EQ(waiting.status, 125);
  EXPECT_EQ(waiting.err, "pick-sim: keys ran out\n");
}

TEST(MenuCli, TheInterruptFollowsTheCursorAndThePage) {
  // One column: page 1 holds Editor and Calculator, page 2 Puzzle. Down
  // from the last entry crosses to page 2, Ctrl+P comes back.
  SimResult r = run({"--keys", "^J ^J ^P ^J Enter", fixture("worked.bat"),
                     "-i", "0x60", "-x", "0x1234", "-c", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(calls(r), (std::vector<std::string>{
                          "{\"ax\": 4660, \"bx\": 1, \"cx\": 2, \"dx\": 1}",
                          "{\"ax\": 4660, \"bx\": 2, \"cx\": 2, \"dx\": 1}",
                          "{\"ax\": 4660, \"bx\": 1, \"cx\": 1, \"dx\": 2}",
                          "{\"ax\": 4660, \"bx\": 1, \"cx\": 2, \"dx\": 1}",
                          "{\"ax\": 4660, \"bx\": 2, \"cx\": 2, \"dx\": 1}",
                      }));
  EXPECT_EQ(json_field(r.report, "batch_position"), "99");
  // A PC/AT arrow key is two codes, and the interrupt is called for each.
  SimResult arrows = run({"--keys", "Down Enter", fixture("worked.bat"), "-i", "0x60"});
  EXPECT_EQ(calls(arrows).size(), 3u);
}

// A screen line holding texts that start at the given columns (from 1).
std::string line(const std::vector<std::pair<int, std::string>>& texts) {
  std::string out;
  for (auto& t : texts) out += blanks(t.first - 1 - (int)out.size()) + t.second;
  return out;
}

TEST(MenuCli, ThreeLayouts) {
  std::string bat = batch_file("SEVEN.BAT",
                               "@ECHO OFF\nPICK\nGOTO END\nREM Editor\nREM Calculator\n"
                               "REM Puzzle\nREM Mail\nREM News\nREM Backup\nREM Shell\n:END\n");
  struct Case {
    const char* fill;
    std::string expected;
  } cases[] = {
      {"", screen({{5, line({{20, "  Editor"}, {45, "  Mail"}, {70, "  Shell"}})},
                   {7, line({{20, "> Calculator"}, {45, "  News"}})},
                   {9, line({{20, "  Puzzle"}, {45, "  Backup"}})}})},
      {"V", screen({{5, line({{20, "  Editor"}})},
                    {7, line({{20, "> Calculator"}})},
                    {9, line({{20, "  Puzzle"}})},
                    {11, line({{20, "  Mail"}})},
                    {13, line({{20, "  News"}})},
                    {15, line({{20, "  Backup"}})},
                    {17, line({{20, "  Shell"}})}})},
      {"H", screen({{5, line({{20, "  Editor"}, {45, "  Calculator"}, {70, "  Puzzle"}})},
                    {7, line({{20, "> Mail"}, {45, "  News"}, {70, "  Backup"}})},
                    {9, line({{20, "  Shell"}})}})},
  };
  for (const Case& k : cases) {
    std::vector<std::string> args = {"--keys", "Down Enter", bat, "-c", "3",
                                     "-H", "\"> \"", "-h", "\"  \""};
    if (*k.fill) {
      args.push_back("-z");
      args.push_back(k.fill);
    }
    SimResult r = run(args, true);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.screen, k.expected) << "-z " << k.fill;
  }
}

TEST(MenuCli, JapaneseTitlesWithTheDLook) {
  SimResult chosen = run({"--keys", "Down Enter", fixture("japanese.bat")}, true);
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(json_field(chosen.report, "continues_with"), "\"CALC\"");
  EXPECT_EQ(chosen.screen, screen({{1, blanks(60) + "道具"},
                                   {5, blanks(19) + "◆ エディタ"},
                                   {7, blanks(19) + "● 表計算"}}));
  // Next page, then back up onto the first page's last entry, then Escape.
  SimResult back = run({"--keys", "^N ^K Esc", fixture("japanese.bat")}, true);
  EXPECT_EQ(json_field(back.report, "continues_with"), "\"GOTO END\"");
  EXPECT_EQ(back.screen, chosen.screen);
}

}  // namespace
