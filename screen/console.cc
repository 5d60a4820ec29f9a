// Console bytes out, keys in, and the Ctrl-Break state, over the platform.
#include "screen/console.h"

#include "base/program.h"
#include "base/settings.h"
#include "platform/platform.h"

namespace {

uint16_t saved_break_state;  // the Ctrl-Break check state before the run

const int16_t ESCAPE = 0x1B;
// What follows ESC when the PC-9800 sends f1 to f10, INS (as f8) or DEL.
const char PC98_KEY_LETTERS[] = "STUVWEJPQZD";
int16_t held_key = -1;  // read after an ESC, not part of its key: the next key

inline bool is_pc98_key_letter(int16_t code) {
  for (const char* letter = PC98_KEY_LETTERS; *letter != '\0'; ++letter)
    if (*letter == code) return true;
  return false;
}

// The PC-9800's key table: ROLL UP, then ROLL DOWN; the codes they send
// while the menu runs (the selection loop's page keys), and the user's own.
const uint8_t ROLL_UP = 0x15, READ_ENTRY = 0x0C, WRITE_ENTRY = 0x0D;
uint8_t roll_codes[12] = {NEXT_PAGE_CODE, 0, 0, 0, 0, 0, PREVIOUS_PAGE_CODE};
uint8_t users_roll_codes[12];

// INT DCh is NEC's MS-DOS's, on the PC-9800 only, and its vector alone could
// be anyone's: it counts only when the BIOS is none of a PC/AT, every one of
// which carries its date as "mm/dd/yy" at F000:FFF5.
inline bool has_key_table() {
  uint8_t vector = 0;
  for (uint16_t at = 0xDC * 4; at < 0xDC * 4 + 4; ++at) vector |= peek_byte(0, at);
  return vector != 0 && (peek_byte(0xF000, 0xFFF7) != '/' || peek_byte(0xF000, 0xFFFA) != '/');
}

// Reads or writes the entries of both keys, six bytes each.
void roll_keys(uint8_t function, uint8_t entries[12]) {
  key_table_entry(function, ROLL_UP, entries);
  key_table_entry(function, ROLL_UP + 1, entries + 6);
}

void give_back_roll_keys() { roll_keys(WRITE_ENTRY, users_roll_codes); }

}  // namespace

void put_text(const char* text) {
  while (*text != '\0') console_put((uint8_t)*text++);
}

void put_blanks(int16_t n) {
  for (int16_t i = 0; i < n; ++i) console_put(' ');
}

int16_t poll_console_key() { return console_poll(); }

int16_t read_key(int16_t cursor, int16_t entry_count, int16_t page_number) {
  for (;;) {
    uint16_t dx = 0;
    if (settings.key_interrupt != 0)
      dx = call_interrupt((uint8_t)settings.key_interrupt, settings.key_interrupt_ax,
                          (uint16_t)cursor, (uint16_t)entry_count,
                          (uint16_t)page_number);
    // The interrupt's codes are its own; only the console's ESC is looked at.
    if (settings.key_interrupt_only) {
      if ((int16_t)dx >= 0) return (int16_t)dx;
      continue;
    }
    int16_t key = held_key >= 0 ? held_key : poll_console_key();
    held_key = -1;
    if (key != ESCAPE) {
      if (key >= 0) return key;
      continue;
    }
    int16_t rest = console_poll_rest();
    if (rest < 0) return ESCAPE;
    if (!is_pc98_key_letter(rest)) {
      held_key = rest;
      return ESCAPE;
    }
    // A function key, INS or DEL: no action, like every key without one.
  }
}

void begin_keys() {
  held_key = -1;
  if (settings.key_interrupt_only || !has_key_table()) return;
  roll_keys(READ_ENTRY, users_roll_codes);
  roll_keys(WRITE_ENTRY, roll_codes);
  at_exit(give_back_roll_keys);
}

void save_break_state() { saved_break_state = read_break_check(); }

void set_break_state(uint8_t state) { write_break_check(state); }

void break_off() { set_break_state(0); }

void restore_break_state() { set_break_state((uint8_t)saved_break_state); }
