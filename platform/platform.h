// The operations pick needs of MS-DOS, the console device and the memory of
// other programs. The core calls nothing else; platform/dos implements them
// with DOS services in real mode, platform/sim over a simulated machine.
// One call runs the other way: program_main, the core's entry, which each
// platform's start-up calls, so that no platform includes the core.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/compiler.h"

// --- The program -----------------------------------------------------------

// pick's one run, from the options to the end chosen; it ends the process
// through the exit handlers and platform_exit. The core defines it; a
// platform calls it once the process is set up.
NORETURN void program_main();

// --- The process -----------------------------------------------------------

// Full path of the program file, as DOS gives it in argument 0.
const char* program_path();

// Copies the raw command tail (PSP 0x80/0x81) into tail, at most 127 bytes,
// and puts a NUL after it. Returns the number of bytes copied.
uint16_t read_command_tail(char tail[128]);

// The value of the environment variable whose name is exactly name, or null.
const char* find_environment(const char* name);

// A block of size bytes, or null when memory is exhausted. Only must_alloc
// calls it.
void* platform_alloc(uint16_t size);
void platform_free(void* block);
// A block of size bytes that is never released, or null when memory is
// exhausted: it needs no bookkeeping, so on DOS it costs neither a header
// nor the time of one. Only must_alloc_lasting calls it.
void* platform_alloc_lasting(uint16_t size);

// Ctrl-C (the interrupt signal) no longer ends the program.
void ignore_interrupt_signal();

// Ends the process with code. The core has already run its exit handlers.
NORETURN void platform_exit(uint8_t code);

// --- The program's own memory ----------------------------------------------

// How many of the count bytes from bytes come before the first one equal to
// value; count when none is. One string instruction on DOS (REPNE SCASB),
// not a loop a byte.
uint16_t span_before(const char* bytes, uint16_t count, uint8_t value);

// Copies count bytes from source to destination, which do not overlap (REP
// MOVSB on DOS).
void copy_memory(char* destination, const char* source, uint16_t count);

// --- Standard streams ------------------------------------------------------

const uint8_t STDOUT_HANDLE = 1, STDERR_HANDLE = 2;

// Writes bytes to standard output or standard error as a DOS text stream
// does: every "\n" goes out as "\r\n".
void write_stream(uint8_t handle, const char* bytes, uint16_t length);

// True when standard input is a character device (INT 21h 4400h, bit 7).
bool stdin_is_device();

// Reopens standard input on the console ("CON", "rt"). False on failure.
bool reopen_stdin_on_console();

// --- Text reading, as the DOS C run-time's text streams do it ---------------

struct TextFile;

// Opens a file for text reading, or null when it cannot be opened.
TextFile* open_text_file(const char* name);

// Standard input as a text stream.
TextFile* open_stdin_text();

// Reads one line like fgets: at most size - 1 bytes, stopping after a line
// feed; carriage returns are dropped and Ctrl-Z ends the input. A NUL follows
// the bytes read. Returns false, with nothing read, at the end of the input
// and once a read has failed (text_file_failed tells the two apart).
bool read_text_line(TextFile* file, char* line, uint16_t size);

// The next line that a reader of titles wants, read whole. First the lines
// that no reader of lines beginning with one of the three bytes of firsts
// wants are skipped, nothing of them copied (a byte may stand twice; null
// skips no line): lines whose first byte, after blanks (space, tab) and
// carriage returns, is none of them. The line then is read as
// read_text_line reads it, except that a line longer than size - 1 bytes
// is read whole (the rest after the first size - 1 bytes is passed over,
// to the line feed, so that it is no line of its own) and that its line
// feed may be missing. It comes in place in the file's buffer, where the
// caller may change it, valid until the next read; or in spare (size
// bytes). Null at the end of the input and after a failed read.
char* read_title_line(TextFile* file, char* spare, uint16_t size, const char firsts[3]);

// True once a read of the file failed (a DOS read error, not the end of the
// file). The line that the failed read interrupted is not handed out.
bool text_file_failed(TextFile* file);

// The byte offset in the file as stored of the first byte not yet taken by
// read_text_line, or a negative value when it cannot be told.
int32_t tell_text_file(TextFile* file);

void close_text_file(TextFile* file);

// --- Console and keys ------------------------------------------------------

// One byte to the console device, untranslated (INT 29h).
void console_put(uint8_t byte);

// The next key byte without waiting or echo, or -1 when none is waiting
// (INT 21h 06h, DL = FFh).
int16_t console_poll();

// The next byte of the key whose byte console_poll has just given, when it
// is already waiting, or -1. On DOS the same poll: the bytes of one key (a
// PC-9800 function key sends ESC and a letter) reach the buffer together,
// and a key typed after it cannot have come yet.
int16_t console_poll_rest();

// The PC-9800's key table (INT DCh of NEC's MS-DOS): reads (function 0Ch)
// or writes (0Dh) the six bytes that key sends (15h ROLL UP, 16h ROLL DOWN:
// up to five bytes, NUL-terminated). Only where INT DCh is: the caller
// makes sure of it first.
void key_table_entry(uint8_t function, uint8_t key, uint8_t entry[6]);

// The DOS Ctrl-Break check state (INT 21h 3300h / 3301h).
uint8_t read_break_check();
void write_break_check(uint8_t state);

// Issues software interrupt number with AX, BX, CX, DX loaded and returns DX
// as the handler left it.
uint16_t call_interrupt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx,
                        uint16_t dx);

// --- DOS and the interpreter's memory --------------------------------------

uint8_t dos_major_version();
uint16_t own_psp_segment();

uint8_t peek_byte(uint16_t segment, uint16_t offset);
// How many of the count bytes from segment:offset come before the first one
// equal to value; count when none is. Offsets wrap at 64 KiB, as peek_byte's.
uint16_t bytes_before(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value);
// Stores value little-endian in the four bytes from segment:offset.
void poke_dword(uint16_t segment, uint16_t offset, uint32_t value);
