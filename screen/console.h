// Console output and key input: the only way the menu writes the screen and
// reads keys, plus the Ctrl-Break state kept off for the run.
#pragma once

#include <stdint.h>

// Every byte before the NUL, in order and unchanged.
void put_text(const char* text);
// n blanks; nothing for n <= 0.
void put_blanks(int16_t n);
// -1 when no key is waiting, else the next byte.
int16_t poll_console_key();
// Waits for a key code >= 0 from the console or the user's key interrupt,
// which receives BX = cursor, CX = entry count, DX = page number. The
// PC-9800's keys that send ESC and a letter (function keys, INS, DEL) are read
// whole and passed over: an ESC is Escape only when nothing of its key
// follows it.
int16_t read_key(int16_t cursor, int16_t entry_count, int16_t page_number);

// The codes of the selection loop's page keys, Ctrl+N and Ctrl+P, which its
// key table acts on: also what ROLL UP and ROLL DOWN send (begin_keys).
const uint8_t NEXT_PAGE_CODE = 0x0E;
const uint8_t PREVIOUS_PAGE_CODE = 0x10;

// Readies the keys for the menu: nothing held over from before, and on a
// PC-9800 (unless keys come only from the key interrupt) ROLL UP sends
// Ctrl+N (next page) and ROLL DOWN Ctrl+P (previous page) until the exit,
// where the user's own assignments come back.
void begin_keys();

void save_break_state();
void set_break_state(uint8_t state);
void break_off();
void restore_break_state();
