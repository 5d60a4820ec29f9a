// Shift-JIS (code page 932) bytes as UTF-8, for the texts pick-sim writes
// for people: the screen and the JSON report.
#pragma once

#include <stddef.h>

#include <string>

namespace sim {

// The UTF-8 form of one character of bytes[0..length): one byte, or a lead
// byte and its second byte. A byte that is no character gives U+FFFD.
std::string sjis_char_to_utf8(const char* bytes, size_t length);

// A whole Shift-JIS text as UTF-8; a lead byte without a valid second byte
// counts as one byte.
std::string sjis_to_utf8(const std::string& text);

inline bool sjis_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool sjis_second(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace sim
