// Label templates: the page-number label and the entry marks, with
// %-directives in half-width and full-width (Shift-JIS) forms.
#pragma once

#include <stdint.h>

// A new lasting string (through must_alloc_lasting: it is never released)
// of at most 255 bytes: template expanded with value.
char* expand_template(const char* template_text, int16_t value);

// Writes the full-width form of source to destination (room for twice its
// length plus one) and returns the position of the NUL written.
char* to_full_width(char* destination, const char* source);
