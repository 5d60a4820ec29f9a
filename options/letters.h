// The option letters: what argument each takes, how it is decoded and
// checked, and which setting it changes.
#pragma once

#include <stdint.h>

// The letters for getopt_next, made from the option table: ':' after a
// letter means it takes an argument.
const char* option_letters();

// The end of every bad option, whichever source it came from.
// When messages_on, "<name>: <source> option error ( -<letter> <word> )";
// then exit code 1.
[[noreturn]] void option_error(const char* source_name, uint8_t letter,
                               const char* word);

// Applies one letter with its argument (null for letters without one). A bad
// argument ends the run through option_error. Returns false for a letter the
// table does not hold.
bool apply_option(uint8_t letter, const char* argument, const char* source_name);

// Reads an optional sign and decimal digits after leading blanks, wrapping
// at 16 bits; *end (when given) is set after the last digit.
int16_t read_signed_number(const char* text, const char** end);

// Reads an unsigned number: "0x" hexadecimal, a leading "0" octal, else
// decimal; a '-' gives 0; saturates at 32 bits. *end is set after the last
// byte taken.
uint32_t read_unsigned_number(const char* text, const char** end);

void decode_pair(int16_t* first, int16_t* second, const char* argument,
                 const char* source_name, uint8_t letter);
// New texts through must_alloc.
char* decode_attribute(const char* argument, uint8_t letter, const char* source_name);
char* decode_marker(const char* argument);
