// The interactive menu: shows the start page, keeps a cursor on one entry,
// reads key codes and acts on them until an entry is chosen or the menu is
// cancelled. Every key costs exactly two entry draws, from stored strings:
// the entry that was in cursor form goes back to plain form, then the entry
// now under the cursor is drawn in cursor form.
#include "screen/selection.h"

#include "base/settings.h"
#include "base/text.h"
#include "screen/console.h"
#include "screen/layout.h"
#include "screen/movement.h"

namespace {

// What a key asks for.
enum Action {
  NO_ACTION,
  NEXT_PAGE,
  PREVIOUS_PAGE,
  ROW_START,
  ROW_END,
  COLUMN_BOTTOM,
  COLUMN_TOP,
  DOWN,
  UP,
  LEFT,
  RIGHT,
  SELECT,
  SELECT_BY_SPACE,
  CANCEL,
};

const int16_t EXTENDED_PREFIX = 0x00;
const int16_t REDRAW_CODE = 0x100;  // from the key interrupt: draw the page again
const int16_t ENTRY_CODES = 0x101;  // from the key interrupt: 0x101.. name an entry

// A key code and what it asks for, a table ended by code 0.
struct KeyAction {
  uint8_t code;
  uint8_t action;
};

// The keys that act on their own (one code).
const KeyAction PLAIN_KEYS[] = {
    {NEXT_PAGE_CODE, NEXT_PAGE},          // Ctrl+N
    {PREVIOUS_PAGE_CODE, PREVIOUS_PAGE},  // Ctrl+P
    {0x01, ROW_START},       // Ctrl+A
    {0x06, ROW_END},         // Ctrl+F
    {0x03, COLUMN_BOTTOM},   // Ctrl+C
    {0x12, COLUMN_TOP},      // Ctrl+R
    {0x18, DOWN},  {0x0A, DOWN},  {0x1F, DOWN},   // Ctrl+X, Ctrl+J, Ctrl+_
    {0x05, UP},    {0x0B, UP},    {0x1E, UP},     // Ctrl+E, Ctrl+K, Ctrl+^
    {0x13, LEFT},  {0x08, LEFT},  {0x1D, LEFT},   // Ctrl+S, Ctrl+H, Ctrl+]
    {0x04, RIGHT}, {0x0C, RIGHT}, {0x1C, RIGHT},  // Ctrl+D, Ctrl+L, Ctrl+backslash
    {0x0D, SELECT},           // Enter
    {0x20, SELECT_BY_SPACE},  // Space
    {0x1B, CANCEL},           // Escape
    {0, NO_ACTION}};

// The PC/AT extended keys: their scan codes act only after the prefix 0.
const KeyAction EXTENDED_KEYS[] = {
    {0x51, NEXT_PAGE},      // Page Down
    {0x49, PREVIOUS_PAGE},  // Page Up
    {0x73, ROW_START},      // Ctrl+Left arrow
    {0x74, ROW_END},        // Ctrl+Right arrow
    {0x50, DOWN},           // Down arrow
    {0x48, UP},             // Up arrow
    {0x4B, LEFT},           // Left arrow
    {0x4D, RIGHT},          // Right arrow
    {0, NO_ACTION}};

Action action_of(const KeyAction* keys, int16_t code) {
  for (; keys->code != 0; ++keys)
    if (keys->code == code) return (Action)keys->action;
  return NO_ACTION;
}

// The state of one run of the loop.
struct Menu {
  int16_t cursor;       // entry under the cursor, 1 .. current_entry_count
  int16_t drawn;        // entry shown in cursor form now
  int32_t page_number;  // place of the current page in the ring, counted wide
  bool prefix;          // the code before was 0
};

// Blanks the entry's place and writes it again, in cursor or plain form.
inline void draw_entry(int16_t n, bool cursor_form) {
  MenuEntry* entry = entry_at(current_entries, n);
  put_text(settings.erase_attr);
  put_text(entry->cursor_address);
  put_blanks(entry->width);
  put_text(entry->cursor_address);
  put_text(cursor_form ? settings.cursor_mark_attr : settings.plain_mark_attr);
  put_text(cursor_form ? entry->cursor_mark : entry->plain_mark);
  put_text(cursor_form ? settings.cursor_title_attr : settings.plain_title_attr);
  put_text(entry->title);
}

inline void step_forward(Menu& m) {
  if (change_page(next_page, m.cursor, m.drawn)) ++m.page_number;
}

// A step back lands on entry 1, or on the last entry when moving up or left.
void step_back(Menu& m, bool to_last_entry) {
  if (change_page(previous_page, m.cursor, m.drawn)) {
    --m.page_number;
    if (to_last_entry) m.cursor = current_entry_count;
  }
}

// Does what the action asks; true when the loop ends (the result in cursor).
bool perform(Menu& m, Action action) {
  bool horizontal = settings.fill_order == FILL_H;
  bool cross = settings.cross_page_moves != 0;
  int16_t n = current_entry_count;
  // The cursor keys step to the next or previous page at the edge of the
  // page when cross-page moves are on; every other move is a slot's.
  MoveFunction move;
  switch (action) {
    case NEXT_PAGE:
      step_forward(m);
      return false;
    case PREVIOUS_PAGE:
      step_back(m, false);
      return false;
    case ROW_START:
      move = movement_slots.move_row_start;
      break;
    case ROW_END:
      move = movement_slots.move_row_end;
      break;
    case COLUMN_BOTTOM:
      move = movement_slots.move_column_bottom;
      break;
    case COLUMN_TOP:
      move = movement_slots.move_column_top;
      break;
    case DOWN:
      if (cross && !horizontal && m.cursor == n) {
        step_forward(m);
        return false;
      }
      move = movement_slots.move_down;
      break;
    case UP:
      if (cross && !horizontal && m.cursor == 1) {
        step_back(m, true);
        return false;
      }
      move = movement_slots.move_up;
      break;
    case RIGHT:
      if (cross && horizontal && m.cursor == n) {
        step_forward(m);
        return false;
      }
      move = movement_slots.move_right;
      break;
    case LEFT:
      if (cross && horizontal && m.cursor == 1) {
        step_back(m, true);
        return false;
      }
      move = movement_slots.move_left;
      break;
    case SELECT:
      return true;
    case SELECT_BY_SPACE:
      return settings.space_not_select == 0;
    case CANCEL:
      if (settings.escape_disabled != 0) return false;
      m.cursor = 0;
      return true;
    default:  // NO_ACTION
      return false;
  }
  m.cursor = move(m.cursor);
  return false;
}

// Moves the cursor to entry found (when not 0); true when that selects it.
inline bool move_to(Menu& m, int16_t found) {
  if (found == 0) return false;
  m.cursor = found;
  return settings.select_on_key != 0;
}

// Acts on one key code; true when the loop ends.
inline bool act(Menu& m, int16_t code) {
  bool after_prefix = m.prefix;
  m.prefix = code == EXTENDED_PREFIX;
  if (code == EXTENDED_PREFIX) return false;
  if (code == REDRAW_CODE) {
    draw_page();
    return false;
  }
  if (code >= ENTRY_CODES) {
    int16_t entry = (int16_t)(code & 0xFF);
    return move_to(m, entry >= 1 && entry <= current_entry_count ? entry : 0);
  }
  Action extended = action_of(EXTENDED_KEYS, code);
  if (extended != NO_ACTION) return after_prefix && perform(m, extended);
  Action plain = action_of(PLAIN_KEYS, code);
  if (plain != NO_ACTION) return perform(m, plain);
  if (after_prefix) return false;  // the second half of an unknown extended key
  return move_to(m, find_by_selector_key(entry_at(current_entries, m.cursor), code,
                                         m.cursor));
}

// Leaves the console cursor below the page's lowest entry row.
inline void finish() {
  int16_t bottom = settings.fill_order == FILL_H ? current_entry_count
                                                 : current_rows_used;
  put_text(entry_at(current_entries, bottom)->cursor_address);
  put_text("\r\n\r\n");
}

}  // namespace

int16_t selection_loop() {
  bind_movement_slots(settings.fill_order == FILL_H);
  begin_screen();
  begin_keys();

  Menu m;
  current_page = &page_ring;
  m.page_number = 0;
  for (int16_t i = 0; i < settings.start_page; ++i) {
    MenuPage* page = next_page(&page_ring, current_page);
    if (page != current_page) ++m.page_number;
    current_page = page;
  }
  make_page_current(current_page);
  draw_page();
  m.cursor = 1;
  m.drawn = 1;
  m.prefix = false;

  for (;;) {
    draw_entry(m.cursor, true);
    m.drawn = m.cursor;
    // The interrupt is told the page number as the page's label shows it.
    int16_t shown = (int16_t)(m.page_number > 32767 ? 32767 : m.page_number);
    int16_t code = read_key(m.cursor, current_entry_count, shown);
    if (act(m, code)) break;
    draw_entry(m.drawn, false);
  }
  finish();
  return m.cursor;
}

int16_t find_by_selector_key(MenuEntry* under_cursor, int16_t code,
                             int16_t cursor) {
  if (settings.selector_keys == SELECTOR_NONE) return 0;
  int16_t key = upper_ascii((uint8_t)(code & 0xFF));
  int16_t n = cursor;
  MenuEntry* entry = under_cursor;
  if (settings.select_on_key == 0) {
    entry = entry->next;
    ++n;
  }
  for (; entry != nullptr; entry = entry->next, ++n)
    if (entry->select_key == key) return n;
  n = 1;
  for (entry = current_entries->next; n < cursor; entry = entry->next, ++n)
    if (entry->select_key == key) return n;
  return 0;
}

bool change_page(PageStep step, int16_t& cursor, int16_t& drawn) {
  MenuPage* page = step(&page_ring, current_page);
  if (page == current_page) return false;
  erase_page();
  make_page_current(page);
  draw_page();
  cursor = 1;
  drawn = 1;
  return true;
}
