// The MS-DOS and BIOS services PICK.EXE and PICK386.EXE use, one small
// function each: what each does, the call behind it, what it returns and
// what it changes, written once here for both builds. Each compiler has its
// own body: dos_386.h for g++ -m16 (32-bit instructions in real mode, one
// segment for code, data and stack), dos_8086.h for Open Watcom's wpp (8086
// code, small model: code in a segment of its own). A body keeps, around
// each call, every register the compiled code relies on, whatever a DOS,
// driver or resident program hooked into the interrupt changes.
#pragma once

#include <stdint.h>

#include "platform/compiler.h"

extern "C" {
// The interrupt handlers pick installs (machine code of each build, never
// called from C++; only their addresses are taken).
// INT 23h, Ctrl-C: returns at once, so that DOS goes on as if no Ctrl-C had
// been typed.
void ignore_ctrl_c();
// INT 24h, critical error: answers Fail (AL = 3), so that the DOS call that
// met the disk error returns with the carry flag set. Calls no DOS function.
void fail_critical_error();
}

namespace dos {

// --- The program's memory ------------------------------------------------

// The offset in the data segment just past the last byte the program may
// use: at most 10000h, less when DOS gave the program less.
inline uint32_t memory_end();

// The offset of a near pointer in the data segment.
inline uint16_t near_offset(const void* pointer);

// The segment of the program's PSP.
inline uint16_t psp_segment();

// How many of the count bytes from bytes come before the first one equal to
// value; count when none is. One string instruction (REPNE SCASB).
inline uint16_t near_bytes_before(const char* bytes, uint16_t count, uint8_t value);

// Copies count bytes from source to destination, which do not overlap. One
// string instruction (REP MOVSB).
inline void near_copy(char* destination, const char* source, uint16_t count);

// --- Any memory, by segment and offset -------------------------------------

// A byte of any segment; the program's own segment registers stay as they
// were.
inline uint8_t far_read_byte(uint16_t segment, uint16_t offset);

// How many of the count bytes from segment:offset come before the first one
// equal to value; count when none is. The offset wraps at 64 KiB. One
// string instruction (REPNE SCASB), not a call a byte.
inline uint16_t far_bytes_before(uint16_t segment, uint16_t offset, uint16_t count,
                                 uint8_t value);

inline void far_write_byte(uint16_t segment, uint16_t offset, uint8_t value);

// The four bytes from segment:offset, little-endian; the offset must leave
// room for four bytes.
inline void far_write_dword(uint16_t segment, uint16_t offset, uint32_t value);

// --- DOS ---------------------------------------------------------------------

// INT 21h AH = 30h: the version, AL (the low byte) = major, AH = minor.
inline uint16_t get_version();

// INT 21h AH = 4Ch: ends the program with code. Never returns.
NORETURN inline void terminate(uint8_t code);

// INT 21h AX = 3300h: the Ctrl-Break check state (DL).
inline uint8_t get_break_check();

// INT 21h AX = 3301h: sets the Ctrl-Break check state to state (DL).
inline void set_break_check(uint8_t state);

// INT 21h AH = 25h: the vector of interrupt number to a handler in the
// program's code segment (DS:DX = its segment and offset for the call).
inline void set_code_vector(uint8_t number, void (*handler)());

// INT 21h AH = 25h: the vector of interrupt number to segment:offset, a
// handler outside the program (a vector put back).
inline void set_far_vector(uint8_t number, uint16_t segment, uint16_t offset);

// --- Files and handles -------------------------------------------------------

// INT 21h AH = 3Dh: opens name (NUL-terminated, in the data segment) with
// access mode AL = mode; the new handle, or -1 (carry set) on failure.
inline int16_t open_handle(const char* name, uint8_t mode);

// INT 21h AH = 3Eh: closes handle; a failure is not told.
inline void close_handle(uint16_t handle);

// INT 21h AH = 3Fh: reads up to count bytes of handle into buffer; the count
// read (0 at the end of the file), or -1 (carry set) on failure.
inline int32_t read_handle(uint16_t handle, void* buffer, uint16_t count);

// INT 21h AH = 40h: writes count bytes to handle; the count written, or -1
// (carry set) on failure.
inline int32_t write_handle(uint16_t handle, const void* bytes, uint16_t count);

// INT 21h AX = 4400h: the device information word of handle (DX; bit 7 set
// for a character device), or -1 (carry set) on failure.
inline int32_t device_information(uint16_t handle);

// INT 21h AH = 46h: makes handle target refer to what source refers to;
// false (carry set) on failure.
inline bool force_duplicate(uint16_t source, uint16_t target);

// --- The console ---------------------------------------------------------

// INT 29h: one byte to the console device, untranslated.
inline void fast_console_out(uint8_t byte);

// INT 21h AH = 06h, DL = FFh: the next input byte without wait or echo, or
// -1 when none is waiting (ZF set).
inline int16_t direct_console_input();

// INT number, a number known only at run time (the user's key interrupt,
// NEC's INT DCh), with AX, BX, CX and DX loaded: DX as the handler left it.
// Everything a handler could change that the compiled code relies on is
// kept, the direction flag cleared again.
inline uint16_t call_interrupt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx,
                               uint16_t dx);

}  // namespace dos

#if defined(__WATCOMC__)
#include "platform/dos/dos_8086.h"
#else
#include "platform/dos/dos_386.h"
#endif
