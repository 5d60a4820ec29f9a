// The three option sources (environment, command line, batch file) and the
// program's own word splitting.
#pragma once

#include <stdint.h>

#include "platform/compiler.h"

extern const char SOURCE_ENVIRONMENT[];  // "environment strings"
extern const char SOURCE_COMMAND_LINE[]; // "command line"
extern const char SOURCE_BATCH_FILE[];   // "batch file"

// Splits text in place into words after word0; words needs WORD_SLOTS
// places. Returns the count, word 0 included (at most 255); an end mark
// (null) follows the last word.
int16_t split_words(char* text, char* word0, char** words);

// Applies every option of the words; returns the index of the first word
// that is not an option.
int16_t parse_options(int16_t count, char** words, const char* source_name);

// Applies the options of the environment variable named program_key.
void options_from_environment();
