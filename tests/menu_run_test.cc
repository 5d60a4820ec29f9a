// Whole runs through the menu, in-process over the simulated machine: the
// table of scenarios (tests/scenarios), and whole screens of the default and
// the -D look with Japanese titles.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pick-sim/cli.h"
#include "pick-sim/screen_model.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "tests/exit_trap.h"
#include "tests/menu_runs.h"
#include "tests/scenario_table.h"

namespace {

const std::string FIXTURES = std::string(PICK_SOURCE_DIR) + "/tests/fixtures/";

struct Result {
  int code;
  uint32_t position;
  std::string console, err;
};

// Runs pick on the fixture as the batch file, whose interpreter stands at
// position, with the keys given.
Result run(const std::string& fixture, uint32_t position,
           const std::vector<uint8_t>& keys, const std::string& tail = "") {
  sim::Machine m;
  m.environment_from_process = false;
  m.batch_name = FIXTURES + fixture;
  m.batch_position = position;
  m.tail = tail;
  m.keys = keys;
  sim::boot(m);
  int code = exit_trap::run([] { program_main(); });
  return {code, sim::batch_position(), sim::console_bytes(), sim::stderr_bytes()};
}

std::string read_file(const std::string& name) {
  std::ifstream in(FIXTURES + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using menu_runs::screen;

// Each scenario runs on the machine that pick-sim's options for it
// describe, its batch file a file of the machine's own under the name in
// the batch block (as the other runners lay it out in a folder).
TEST(MenuRun, ScenarioTable) {
  int ran = 0;
  for (const scenario_table::Scenario& s : scenario_table::load_all()) {
    SCOPED_TRACE(s.file);
    ASSERT_EQ(s.error, "");
    sim::Invocation invocation;
    std::string error;
    ASSERT_TRUE(sim::parse_invocation(scenario_table::pick_sim_options(s), &invocation, &error))
        << error;
    sim::Machine m = invocation.machine;
    m.batch_name = s.batch_name;
    m.batch_position = s.position;
    m.environment_from_process = false;
    for (const auto& e : s.env) m.environment[e.first] = e.second;
    m.stdin_device = !s.has_stdin;
    m.stdin_bytes = s.stdin_bytes;
    if (!s.batch_absent) m.files[s.batch_name] = s.batch;
    sim::boot(m);
    scenario_table::RunResult run;
    run.exit_code = exit_trap::run([] { program_main(); });
    run.batch_position = sim::batch_position();
    run.out = sim::stdout_bytes();
    run.err = sim::stderr_bytes();
    run.console = sim::console_bytes();
    ++ran;
    for (const std::string& failure : scenario_table::failures(s, run)) ADD_FAILURE() << failure;
  }
  EXPECT_GT(ran, 0);
}

TEST(MenuRun, WorkedExampleScreen) {
  // Two columns 25 apart; the label and the title share the page line, from
  // column 76 on, and wrap at the edge of the screen.
  Result r = run("worked.bat", 36, {0x0A, 0x0D});
  EXPECT_EQ(sim::render_screen(r.console),
            screen({{1, std::string(75, ' ') + "(1)To"},
                    {2, "ols"},
                    {5, std::string(19, ' ') + "Editor" + std::string(19, ' ') + "Calculator"}}));
  // The finish leaves the console two lines below the entry row.
  EXPECT_NE(r.console.find("\x1b[5;20H\r\n\r\n\x1b[m"), std::string::npos);
}

TEST(MenuRun, JapaneseTitlesWithTheDLook) {
  const std::string file = read_file("japanese.bat");
  const uint32_t after_pick = (uint32_t)file.find("GOTO END");
  const uint32_t calc = (uint32_t)file.find("CALC");
  Result chosen = run("japanese.bat", after_pick, {0x0A, 0x0D});
  EXPECT_EQ(chosen.code, 0);
  EXPECT_EQ(chosen.position, calc);
  EXPECT_EQ(sim::render_screen(chosen.console),
            screen({{1, std::string(60, ' ') + "道具"},
                    {5, std::string(19, ' ') + "◆ エディタ"},
                    {7, std::string(19, ' ') + "● 表計算"}}));
  // The second page: the first page's line and entries are blanked first.
  Result second = run("japanese.bat", after_pick, {0x0E, 0x1B});
  EXPECT_EQ(second.position, after_pick);
  EXPECT_EQ(sim::render_screen(second.console),
            screen({{1, std::string(60, ' ') + "遊び"},
                    {5, std::string(19, ' ') + "● パズル"}}));
  // The marks and attributes of -D around one entry in cursor form.
  EXPECT_NE(second.console.find("\x1b[m\x1b[5;20H         \x1b[5;20H\x1b[33m\x81\x9c \x1b[47m"
                                "\x83\x70\x83\x59\x83\x8b"),
            std::string::npos);
}

TEST(MenuRun, ScreenExitSequenceBeforeTheBreakState) {
  for (const std::vector<uint8_t>& keys : {std::vector<uint8_t>{0x0D}, std::vector<uint8_t>{0x1B}}) {
    Result r = run("worked.bat", 36, keys, "-N");
    const std::string exit_seq = "\x1b[m\x1b[>5l\x1b[>1l";
    EXPECT_EQ(r.console.substr(0, 10), "\x1b[>5h\x1b[>1h");
    ASSERT_GE(r.console.size(), exit_seq.size());
    EXPECT_EQ(r.console.substr(r.console.size() - exit_seq.size()), exit_seq);
    const std::vector<sim::BreakWrite>& writes = sim::break_writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].state, 0);
    EXPECT_EQ(writes[0].console_length, 0u);
    EXPECT_EQ(writes[1].state, 1);  // restored after the whole screen
    EXPECT_EQ(writes[1].console_length, r.console.size());
  }
}

}  // namespace
