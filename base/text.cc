// Byte-string helpers of the core.
#include "base/text.h"

uint16_t text_length(const char* text) {
  uint16_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

void copy_bytes(char* destination, const char* source, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i) destination[i] = source[i];
}

bool begins_with(const char* text, const char* prefix, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

