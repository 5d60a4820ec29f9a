// The console screen as pick-sim shows it. Printable bytes and Shift-JIS
// pairs fill cells at the cursor; CR goes to column 1, LF one row down
// (scrolling at the bottom), BS one column left, TAB to the next multiple
// of eight. Of the escape sequences, cursor addressing ("\e[r;cH", "\e[r;cf",
// the PC-9800's "\e=" with two coordinate bytes) and clearing ("\e[J",
// "\e[K", "\e*") act; "\e[...m" and every other sequence are consumed and
// leave the screen as it was, but for "\e[>1h" and "\e[>1l", which take the
// function-key line off row 25 and put it back.
#include "pick-sim/screen_model.h"

#include "check/sjis.h"

namespace sim {

namespace {

using Cell = ScreenModel::Cell;

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void blank(Cell* cell) { *cell = Cell(); }

// Blanks the cell; the other half of a pair that it breaks stays on the
// screen as a half character.
void clear_cell(ScreenModel* s, int row, int column) {
  Cell* line = s->cells[row - 1];
  Cell& c = line[column - 1];
  if (c.kind == ScreenModel::LEAD && column < ScreenModel::COLUMNS)
    line[column].kind = ScreenModel::HALF;
  if (c.kind == ScreenModel::TRAIL && column > 1) line[column - 2].kind = ScreenModel::HALF;
  blank(&c);
}

void move_to(ScreenModel* s, int row, int column) {
  s->row = clamp(row, 1, s->bottom());
  s->column = clamp(column, 1, ScreenModel::COLUMNS);
  s->wrap_pending = false;
}

void line_feed(ScreenModel* s) {
  s->wrap_pending = false;
  if (s->row < s->bottom()) {
    ++s->row;
    return;
  }
  for (int r = 1; r < s->bottom(); ++r)
    for (int c = 0; c < ScreenModel::COLUMNS; ++c) s->cells[r - 1][c] = s->cells[r][c];
  for (Cell& c : s->cells[s->bottom() - 1]) blank(&c);
}

void clear_range(ScreenModel* s, int row, int from, int to) {
  for (int c = from; c <= to; ++c) clear_cell(s, row, c);
}

// Writes a character of width 1 or 2 at the cursor and moves it on.
void put_char(ScreenModel* s, const char* bytes, int width) {
  if (s->wrap_pending || s->column + width - 1 > ScreenModel::COLUMNS) {
    s->column = 1;
    line_feed(s);
  }
  clear_cell(s, s->row, s->column);
  Cell& first = s->cells[s->row - 1][s->column - 1];
  if (width == 1) {
    first.bytes[0] = bytes[0];
  } else {
    clear_cell(s, s->row, s->column + 1);
    first.kind = ScreenModel::LEAD;
    first.bytes[0] = bytes[0];
    first.bytes[1] = bytes[1];
    s->cells[s->row - 1][s->column].kind = ScreenModel::TRAIL;
  }
  s->column += width;
  if (s->column > ScreenModel::COLUMNS) {
    s->column = ScreenModel::COLUMNS;
    s->wrap_pending = true;
  }
}

// A control sequence "\e[" params final; the parameters as numbers, -1 for
// one left out. private_marker is a leading '>', '?', '=' or '<'.
void control_sequence(ScreenModel* s, char private_marker, const std::vector<int>& params,
                      char final) {
  if (private_marker == '>' && params.size() == 1 && params[0] == 1 && (final == 'h' || final == 'l')) {
    s->function_line = final == 'l';
    if (s->row > s->bottom()) s->row = s->bottom();
    return;
  }
  if (private_marker != 0) return;
  auto param = [&](size_t i, int fallback) {
    return i < params.size() && params[i] > 0 ? params[i] : fallback;
  };
  auto mode = [&]() { return params.empty() || params[0] < 0 ? 0 : params[0]; };
  switch (final) {
    case 'H':
    case 'f':
      move_to(s, param(0, 1), param(1, 1));
      break;
    case 'J': {
      int m = mode();
      if (m == 2) {  // the whole screen, cursor home, as the PC-9800 console does
        for (int r = 1; r <= s->bottom(); ++r) clear_range(s, r, 1, ScreenModel::COLUMNS);
        move_to(s, 1, 1);
      } else if (m == 0) {
        clear_range(s, s->row, s->column, ScreenModel::COLUMNS);
        for (int r = s->row + 1; r <= s->bottom(); ++r)
          clear_range(s, r, 1, ScreenModel::COLUMNS);
      } else if (m == 1) {
        for (int r = 1; r < s->row; ++r) clear_range(s, r, 1, ScreenModel::COLUMNS);
        clear_range(s, s->row, 1, s->column);
      }
      break;
    }
    case 'K': {
      int m = mode();
      if (m == 0) clear_range(s, s->row, s->column, ScreenModel::COLUMNS);
      if (m == 1) clear_range(s, s->row, 1, s->column);
      if (m == 2) clear_range(s, s->row, 1, ScreenModel::COLUMNS);
      break;
    }
    default:  // 'm' (attributes) and the rest leave the screen alone
      break;
  }
}

}  // namespace

void write_console(ScreenModel* s, const std::string& bytes) {
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned char b = (unsigned char)bytes[i];
    if (b == 0x1B) {
      if (i + 1 >= n) break;
      char kind = bytes[i + 1];
      if (kind == '[') {
        size_t p = i + 2;
        char marker = 0;
        if (p < n && (bytes[p] == '>' || bytes[p] == '?' || bytes[p] == '=' || bytes[p] == '<'))
          marker = bytes[p++];
        std::vector<int> params;
        int current = -1;
        bool any = false;
        while (p < n && ((bytes[p] >= '0' && bytes[p] <= '9') || bytes[p] == ';')) {
          any = true;
          if (bytes[p] == ';') {
            params.push_back(current);
            current = -1;
          } else {
            current = (current < 0 ? 0 : current) * 10 + (bytes[p] - '0');
            if (current > 9999) current = 9999;
          }
          ++p;
        }
        if (any) params.push_back(current);
        while (p < n && (unsigned char)bytes[p] >= 0x20 && (unsigned char)bytes[p] <= 0x2F) ++p;
        if (p >= n) break;  // cut off: nothing more to show
        unsigned char final = (unsigned char)bytes[p];
        if (final >= 0x40 && final <= 0x7E) {
          control_sequence(s, marker, params, (char)final);
          i = p + 1;
        } else {
          i = p;  // not a sequence after all; the byte acts on its own
        }
      } else if (kind == '=') {  // "\e=" row col, each offset by 0x20, from 0
        if (i + 3 >= n) break;
        move_to(s, (unsigned char)bytes[i + 2] - 0x20 + 1, (unsigned char)bytes[i + 3] - 0x20 + 1);
        i += 4;
      } else if (kind == '*') {
        for (int r = 1; r <= s->bottom(); ++r) clear_range(s, r, 1, ScreenModel::COLUMNS);
        move_to(s, 1, 1);
        i += 2;
      } else if (kind == '(' || kind == ')') {  // character set choice, one byte more
        i += 3;
      } else {
        i += 2;
      }
      continue;
    }
    if (b == '\r') {
      s->column = 1;
      s->wrap_pending = false;
    } else if (b == '\n') {
      line_feed(s);
    } else if (b == '\b') {
      if (s->wrap_pending)
        s->wrap_pending = false;
      else if (s->column > 1)
        --s->column;
    } else if (b == '\t') {
      if (!s->wrap_pending) s->column = clamp((s->column - 1) / 8 * 8 + 9, 1, ScreenModel::COLUMNS);
    } else if (b < 0x20 || b == 0x7F) {
      // bell and the other control codes show nothing here
    } else if (sjis_lead(b) && i + 1 < n && sjis_second((unsigned char)bytes[i + 1])) {
      put_char(s, bytes.data() + i, 2);
      i += 2;
      continue;
    } else {
      put_char(s, bytes.data() + i, 1);
    }
    ++i;
  }
}

std::string screen_text(const ScreenModel& s) {
  std::string out;
  for (const auto& line : s.cells) {
    std::string row;
    for (int c = 0; c < ScreenModel::COLUMNS; ++c) {
      const Cell& cell = line[c];
      if (cell.kind == ScreenModel::TRAIL) continue;
      if (cell.kind == ScreenModel::HALF)
        row += "?";
      else
        row += sjis_char_to_utf8(cell.bytes, cell.kind == ScreenModel::LEAD ? 2 : 1);
    }
    size_t end = row.find_last_not_of(' ');
    row.resize(end == std::string::npos ? 0 : end + 1);
    out += row + "\n";
  }
  return out;
}

std::string render_screen(const std::string& bytes) {
  ScreenModel screen;
  write_console(&screen, bytes);
  return screen_text(screen);
}

}  // namespace sim
