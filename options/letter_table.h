// The option table, as getopt and the option sources see it.
#pragma once

#include <stdint.h>

// The letters for getopt_next, made from the option table: ':' after a
// letter means it takes an argument.
const char* option_letters();

// Applies one letter with its argument (null for letters without one). A bad
// argument ends the run through option_error. Returns false for a letter the
// table does not hold.
bool apply_option(uint8_t letter, const char* argument, const char* source_name);
