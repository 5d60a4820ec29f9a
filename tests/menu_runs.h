// What the menu's whole-run tests share, in process (tests/menu_run_test.cc)
// and through pick-sim as a child (tests/menu_cli_test.cc): a whole screen
// as text. Their table of runs is tests/scenarios (tests/scenario_table.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace menu_runs {

// 25 lines: the given (row, text) pairs, every other line empty.
inline std::string screen(const std::vector<std::pair<int, std::string>>& rows) {
  std::vector<std::string> lines(25);
  for (auto& r : rows) lines[r.first - 1] = r.second;
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace menu_runs
