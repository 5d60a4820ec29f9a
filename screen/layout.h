// Page layout and drawing: every page is formatted once before the menu
// starts; drawing and erasing only write stored strings and blanks.
#pragma once

#include <stdint.h>

// Lays out the current page, page number page_number (from 1).
void layout_page(int16_t page_number);
void draw_page();
void erase_page();
// Writes screen_init_seq and registers end_screen as an exit handler.
void begin_screen();
void end_screen();
