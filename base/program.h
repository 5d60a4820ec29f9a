// What every part of the run shares: the program's own names, the exit
// handlers, and the two helpers that end the run on a fatal condition.
#pragma once

#include <stdint.h>

#include "platform/compiler.h"

#include "base/limits.h"

extern char program_name[NAME_SIZE];  // base name, lower case: first "%s" of every message
extern char program_key[NAME_SIZE];   // base name, upper case: environment variable, option-line key

// Sets program_name and program_key from the program's path: the base name
// after the last '\', '/' or ':' (a Shift-JIS pair is one unit), cut at its
// first '.', at most 13 bytes.
void derive_program_names(const char* path);

// Registers a handler that exit_program runs; the last registered runs first.
void at_exit(void (*handler)());

// Runs the exit handlers, then ends the process with code.
NORETURN void exit_program(uint8_t code);

// When messages_on (-S silences it), writes "<program_name>: <message>\n" to
// standard error; then ends the run with code.
NORETURN void fatal(const char* message, int16_t code);

// fatal's unsilenced kin: writes format to standard error whatever
// messages_on says (-S cannot silence it), with program_name for its first
// "%s" and detail for a second one; then ends the run with code.
NORETURN void fatal_always(const char* format, const char* detail, uint8_t code);

// "<program_name>: can't read <name>", then the end of the run with 253.
NORETURN void unreadable(const char* name);

// A block of size bytes; ends the run with "out of memory" (254) when there
// is none.
void* must_alloc(uint16_t size);
void release(void* block);
// A block of size bytes that lives until the run ends and is never
// released, the cheaper way (most of a menu's blocks are such); ends the
// run with "out of memory" (254) when there is none.
void* must_alloc_lasting(uint16_t size);

// A new copy of text, allocated with its length plus one.
char* copy_text(const char* text);
// A lasting copy of the length bytes of text, with a NUL after them.
char* copy_lasting(const char* text, uint16_t length);
