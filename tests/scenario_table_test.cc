// The scenario table as the runners read it. The mapping from a scenario's
// fields to pick-sim's options is written twice, here (pick_sim_options)
// and in the DOS runner (tests/dos/scenario.py, pick_sim_args): both must
// give every scenario the same list.
#include "tests/scenario_table.h"

#include <stdio.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pick-sim/report.h"
#include "tests/run_sim.h"

namespace {

// Bytes as a JSON string of Latin-1 characters, as the scenario files
// write bytes.
std::string latin1_json(const std::string& bytes) {
  std::string utf8;
  for (unsigned char c : bytes) {
    if (c >= 0x80) utf8 += (char)(0xC0 | c >> 6);
    utf8 += (char)(c >= 0x80 ? 0x80 | (c & 0x3F) : c);
  }
  return sim::json_quote(utf8);
}

TEST(ScenarioTable, PickSimOptionsAreTheDosRunners) {
  std::string json = "{";
  for (const scenario_table::Scenario& s : scenario_table::load_all()) {
    ASSERT_EQ(s.error, "") << s.file;
    json += (json.size() > 1 ? ",\n" : "\n") + latin1_json(s.name) + ": [";
    std::vector<std::string> args = scenario_table::pick_sim_options(s);
    for (size_t i = 0; i < args.size(); ++i) json += (i > 0 ? ", " : "") + latin1_json(args[i]);
    json += "]";
  }
  std::string file = temp_dir() + "/" + temp_file("pick_sim_options.json", json + "\n}\n");
  std::string command = std::string("'") + PICK_PYTHON + "' '" +
                        source_path("tests/dos/scenario.py") + "' check-pick-sim-options '" +
                        file + "' 2>&1";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::string differences;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, child)) > 0;) differences.append(buffer, n);
  int status = pclose(child);
  EXPECT_EQ(differences, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
