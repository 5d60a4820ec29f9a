// Byte-string helpers shared by the whole core: lengths, copies, case and the
// Shift-JIS byte classes. The core uses no C library, so these stand in.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A lead byte is 81h-9Fh or E0h-FCh: flipping bit 5 lays the two ranges end
// to end, A1h-BFh and C0h-DCh, so one unsigned comparison tests both (this
// is inlined in many places of the 16-bit programs).
inline bool is_lead_byte(uint8_t b) { return (uint8_t)((b ^ 0x20) - 0xA1) < 0x3C; }
inline bool is_second_byte(uint8_t b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
inline bool is_blank(uint8_t b) { return b == ' ' || b == '\t'; }
inline bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }
inline uint8_t upper_ascii(uint8_t b) {
  return (b >= 'a' && b <= 'z') ? (uint8_t)(b - 'a' + 'A') : b;
}
inline uint8_t lower_ascii(uint8_t b) {
  return (b >= 'A' && b <= 'Z') ? (uint8_t)(b - 'A' + 'a') : b;
}

// Number of bytes before the NUL.
uint16_t text_length(const char* text);

// Copies length bytes from source to destination (regions do not overlap).
void copy_bytes(char* destination, const char* source, uint16_t length);

// True when text begins with the length bytes of prefix (case counts).
bool begins_with(const char* text, const char* prefix, uint16_t length);
