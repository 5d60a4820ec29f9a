// The option letters' decoders: how an argument is read and checked, and
// the option error that a bad one ends in.
#pragma once

#include <stdint.h>

#include "platform/compiler.h"

// The end of every bad option, whichever source it came from.
// When messages_on, "<name>: <source> option error ( -<letter> <word> )";
// then exit code 1.
NORETURN void option_error(const char* source_name, uint8_t letter, const char* word);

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

// A number above 0, read as read_signed_number reads.
int16_t decode_positive(const char* argument, uint8_t letter, const char* source);
// One of the letters of choices, either case; its place from 1.
uint8_t decode_choice(const char* argument, uint8_t letter, const char* source,
                      const char* choices);
// An interrupt number, 1 to 255, read as read_unsigned_number reads.
int16_t decode_interrupt(const char* argument, uint8_t letter, const char* source);
// A new copy of a label template, cut as a title is cut to TEMPLATE_LIMIT bytes.
const char* copy_template(const char* argument);
