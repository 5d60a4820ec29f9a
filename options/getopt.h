// The option scanner: one option letter per call over a word list, in the
// manner of getopt, with its three values of state.
#pragma once

#include <stdint.h>

extern int16_t option_index;           // the word being scanned; 1 after a reset
extern const char* option_argument;    // argument of the last letter that takes one
extern const char* scan_position;      // next letter inside the current word, or null

void getopt_reset();

// The next option letter (1..255), '?' for an unknown letter or a missing
// argument, or -1 when the options are over; option_index then stands on
// the first word that is not an option.
int16_t getopt_next(int16_t count, char* const* words, const char* letters);
