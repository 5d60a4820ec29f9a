// A model of the PC-9800 console screen, enough to show what pick drew: an
// 80 by 25 grid of characters written through the console bytes, with the
// cursor addressing and clearing sequences applied, attributes and the
// console's mode sequences consumed and ignored.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace sim {

struct ScreenModel {
  enum { ROWS = 25, COLUMNS = 80 };
  enum Kind : uint8_t { SINGLE, LEAD, TRAIL };  // a double-byte character: LEAD, then TRAIL
  struct Cell {
    Kind kind = SINGLE;
    char bytes[2] = {' ', ' '};  // the character's bytes; in the LEAD cell for a pair
  };
  Cell cells[ROWS][COLUMNS];
  int row = 1, column = 1;      // the cursor, from 1
  bool wrap_pending = false;    // the last column was written; the next character wraps
};

// Applies console bytes to screen, in order.
void write_console(ScreenModel* screen, const std::string& bytes);

// The screen as text: 25 lines of UTF-8, each ended by "\n", trailing blanks
// cut.
std::string screen_text(const ScreenModel& screen);

// The screen that console bytes leave on a blank screen, as text.
std::string render_screen(const std::string& bytes);

}  // namespace sim
