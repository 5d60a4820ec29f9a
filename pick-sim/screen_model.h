// A model of the PC-9800 console screen, enough to show what pick drew: an
// 80 by 25 grid of characters written through the console bytes, with the
// cursor addressing and clearing sequences applied, attributes and the
// console's mode sequences consumed and ignored. As on the PC-9800, row 25
// belongs to the function-key line while it is shown ("\e[>1h" hides it,
// "\e[>1l" shows it again): text then reaches rows 1 to 24 only, and a line
// feed on row 24 scrolls them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace sim {

struct ScreenModel {
  enum { ROWS = 25, COLUMNS = 80 };
  // A double-byte character is a LEAD cell, then a TRAIL cell; HALF is what
  // stays of one whose other half was written over (the console leaves it).
  enum Kind : uint8_t { SINGLE, LEAD, TRAIL, HALF };
  struct Cell {
    Kind kind = SINGLE;
    char bytes[2] = {' ', ' '};  // the character's bytes; in the LEAD cell for a pair
  };
  Cell cells[ROWS][COLUMNS];
  int row = 1, column = 1;      // the cursor, from 1
  bool wrap_pending = false;    // the last column was written; the next character wraps
  bool function_line = true;    // row 25 shows the function keys, not text
  int bottom() const { return function_line ? ROWS - 1 : ROWS; }
};

// Applies console bytes to screen, in order.
void write_console(ScreenModel* screen, const std::string& bytes);

// The screen as text: 25 lines of UTF-8, each ended by "\n", trailing blanks
// cut; a HALF cell shows as "?", and row 25 is blank while the function-key
// line holds it.
std::string screen_text(const ScreenModel& screen);

// The screen that console bytes leave on a blank screen, as text.
std::string render_screen(const std::string& bytes);

}  // namespace sim
