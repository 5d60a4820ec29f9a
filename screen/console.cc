// Console bytes out, keys in, and the Ctrl-Break state, over the platform.
#include "screen/console.h"

#include "base/settings.h"
#include "platform/platform.h"

namespace {
uint16_t saved_break_state;  // the Ctrl-Break check state before the run
}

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
    int16_t key = settings.key_interrupt_only ? (int16_t)dx : poll_console_key();
    if (key >= 0) return key;
  }
}

void save_break_state() { saved_break_state = read_break_check(); }

void set_break_state(uint8_t state) { write_break_check(state); }

void break_off() { set_break_state(0); }

void restore_break_state() { set_break_state((uint8_t)saved_break_state); }
