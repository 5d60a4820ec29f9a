// The two ends without a screen: selection by name and the title listing.
#pragma once

#include <stdint.h>

// 1 when a name of name_list matched an entry title (its batch position is
// then written), else 0.
int16_t select_by_name();

// Writes every entry title, one per line, to standard output.
void list_titles();

// Equal length and equal bytes, lower-case ASCII letters taken as upper case.
bool names_equal(const char* a, const char* b);
