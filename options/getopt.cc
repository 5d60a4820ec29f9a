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
  // The state is taken into locals and stored back once, at each end.
  int16_t index = option_index;
  const char* scan = scan_position;
  int16_t result;
  if (index >= count) return -1;
  if (scan == nullptr) {
    const char* w = words[index];
    if (w == nullptr || w[0] != '-' || w[1] == '\0') return -1;
    if (w[1] == '-') {
      option_index = index + 1;  // "--" and anything after two dashes is consumed
      return -1;
    }
    scan = w + 1;
  }
  uint8_t c = (uint8_t)*scan++;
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
    if (*scan == '\0') scan = nullptr;
    result = '?';
  } else if (found[1] == ':') {
    ++index;
    result = c;
    if (*scan != '\0') {
      option_argument = scan;
    } else if (index >= count) {
      result = '?';
    } else {
      option_argument = words[index++];
    }
    scan = nullptr;
  } else {
    if (*scan == '\0') {
      ++index;
      scan = nullptr;
    }
    option_argument = nullptr;
    result = c;
  }
  option_index = index;
  scan_position = scan;
  return result;
}
