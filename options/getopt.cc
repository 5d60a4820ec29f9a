// The option scanner over a split word list.
#include "options/getopt.h"

int16_t option_index = 1;
const char* option_argument;
const char* scan_position;

void getopt_reset() {
  option_index = 1;
  option_argument = nullptr;
  scan_position = nullptr;
}

int16_t getopt_next(int16_t count, char* const* words, const char* letters) {
  if (option_index >= count) return -1;
  if (scan_position == nullptr) {
    const char* w = words[option_index];
    if (w == nullptr || w[0] != '-' || w[1] == '\0') return -1;
    if (w[1] == '-') {
      ++option_index;  // "--" and anything after two dashes is consumed
      return -1;
    }
    scan_position = w + 1;
  }
  uint8_t c = (uint8_t)*scan_position++;
  const char* found = nullptr;
  if (c != ':') {
    for (const char* p = letters; *p != '\0'; ++p) {
      if ((uint8_t)*p == c) {
        found = p;
        break;
      }
    }
  }
  if (found == nullptr) {
    // The word holding the bad letter stays current for the message; the
    // scan leaves it when its letters are used up.
    if (*scan_position == '\0') scan_position = nullptr;
    return '?';
  }
  if (found[1] == ':') {
    ++option_index;
    if (*scan_position == '\0') {
      if (option_index >= count) {
        scan_position = nullptr;
        return '?';
      }
      option_argument = words[option_index++];
    } else {
      option_argument = scan_position;
    }
    scan_position = nullptr;
    return c;
  }
  if (*scan_position == '\0') {
    ++option_index;
    scan_position = nullptr;
  }
  option_argument = nullptr;
  return c;
}
