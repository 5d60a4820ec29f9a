// A small printf for the core: "%s", "%ld", "%c" and "%%", nothing else (a
// number is passed as an int32_t, so that no width is the compiler's).
// Output is always bounded by the buffer; what does not fit is cut.
#pragma once

#include <stdarg.h>
#include <stdint.h>

// Formats into out (size bytes with the NUL) and returns the length written.
uint16_t format_text(char* out, uint16_t size, const char* format, ...);
uint16_t vformat_text(char* out, uint16_t size, const char* format,
                      va_list values);

// Formats and writes the result to a standard stream (STDOUT_HANDLE or
// STDERR_HANDLE).
void print_to(uint8_t handle, const char* format, ...);
