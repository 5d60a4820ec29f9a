// Page layout and drawing: every page is formatted once before the menu
// starts; drawing and erasing only write stored strings and blanks.
#pragma once

#include <stdint.h>

// Lays out the current page, page number page_number (from 1).
void layout_page(int16_t page_number);
// Makes every page current in turn, from the first, counts it in
// page_count (from 0) and lays it out with that number; afterwards
// page_count is the number of pages and current_page is null.
void layout_every_page();
// Run state, not a setting: while the pages are laid out the number of the
// page being laid out, afterwards the number of pages (held at 32767).
extern int16_t page_count;
void draw_page();
void erase_page();
// Writes screen_init_seq and registers end_screen as an exit handler.
void begin_screen();
void end_screen();
