// In-place cutters for Shift-JIS byte strings: what a title or a template may
// hold is decided here (no control byte, no half of a double-byte character).
#pragma once

#include <stdint.h>

// The first byte of text that is neither a blank nor a tab.
char* skip_blanks(char* text);

// Ends text at its first line feed.
void cut_at_line_feed(char* text);

// Keeps at most limit bytes: tabs become blanks, the text ends before a
// control byte or a lead byte whose pair is invalid or would not fit.
// Returns the number of bytes kept, which is also the width on the screen.
int16_t cut_to_width(char* text, int16_t limit);
