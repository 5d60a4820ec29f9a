// The console and key services of both DOS builds: fast console output, the
// direct console poll, the Ctrl-Break check state, the user's key
// interrupt and the PC-9800's key table (both through the machine code of
// each build, which saves whatever a handler could change).
#include "platform/dos/dos.h"
#include "platform/platform.h"

void console_put(uint8_t byte) { dos::fast_console_out(byte); }

int16_t console_poll() { return dos::direct_console_input(); }

int16_t console_poll_rest() { return console_poll(); }

uint8_t read_break_check() { return dos::get_break_check(); }

void write_break_check(uint8_t state) { dos::set_break_check(state); }

uint16_t call_interrupt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  return dos::call_interrupt(number, ax, bx, cx, dx);
}

// AX = the key, CL = the function, DS:DX = the six bytes.
void key_table_entry(uint8_t function, uint8_t key, uint8_t entry[6]) {
  dos::call_interrupt(0xDC, key, 0, function, dos::near_offset(entry));
}
