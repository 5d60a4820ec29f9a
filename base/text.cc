// Byte-string helpers of the core.
#include "base/text.h"

#include "platform/platform.h"

// Both go to the platform, which has one instruction for each on DOS.
uint16_t text_length(const char* text) { return span_before(text, 0xFFFF, '\0'); }

void copy_bytes(char* destination, const char* source, uint16_t length) {
  copy_memory(destination, source, length);
}

bool begins_with(const char* text, const char* prefix, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i)
    if (text[i] != prefix[i]) return false;
  return true;
}

