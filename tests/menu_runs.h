// What the menu's whole-run tests share, in process (screen/menu_run_test.cc)
// and through pick-sim as a child (tests/menu_cli_test.cc): the worked
// example's table of keys and where they lead, and a whole screen as text.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace menu_runs {

// The worked example's interpreter stands after the line that ran PICK.
const uint32_t AFTER_PICK = 36;

struct WorkedCase {
  const char* file;            // in tests/fixtures: worked.bat, or worked_end.bat (-o)
  const char* keys;            // a pick-sim key script
  uint32_t position;           // where the batch file goes on
  const char* continues_with;  // that line as the report gives it; null: the file ends
};

inline const std::vector<WorkedCase>& worked_cases() {
  static const std::vector<WorkedCase> cases = {
      {"worked.bat", "Down Enter", 99, "\"CALC\""},        // the PC/AT Down arrow
      {"worked.bat", "^J Enter", 99, "\"CALC\""},          // the PC-9800's down key
      {"worked.bat", "^L Enter", 99, "\"CALC\""},          // its right key: two columns
      {"worked.bat", "^L,Space", 99, "\"CALC\""},          // Space chooses too
      {"worked.bat", "Esc", AFTER_PICK, "\"GOTO END\""},   // cancelled: on after PICK
      {"worked.bat", "PgDn Enter", 138, "\"PUZZLE\""},     // next page: Puzzle
      {"worked.bat", "^N Enter", 138, "\"PUZZLE\""},       // the PC-9800's next-page key
      {"worked.bat", "^N ^P Down Enter", 99, "\"CALC\""},  // and back
      {"worked_end.bat", "Esc", 174, "null"},              // -o: cancelling ends the file
      {"worked_end.bat", "^J Enter", 99, "\"CALC\""},
      {"worked_end.bat", "Down Enter", 99, "\"CALC\""},
  };
  return cases;
}

// 25 lines: the given (row, text) pairs, every other line empty.
inline std::string screen(const std::vector<std::pair<int, std::string>>& rows) {
  std::vector<std::string> lines(25);
  for (auto& r : rows) lines[r.first - 1] = r.second;
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace menu_runs
