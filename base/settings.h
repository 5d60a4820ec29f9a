// MenuSettings: every value an option can change, with its default, in one
// global record. Only the option letters change it; everything else reads it.
#pragma once

#include <stdint.h>

struct MenuSettings {
  const char* page_marker;           // page-title lines begin with it; "" means none
  const char* title_marker;          // entry lines begin with it
  char page_no_goto[12];             // "\e[row;colH" of the page line
  int16_t page_no_column;            // page line column, from 1
  int16_t page_no_row;               // page line row, from 1
  const char* page_no_template;      // label template of the page number
  const char* page_no_attr;          // written before the page-number label
  const char* page_title_attr;       // written before the page title
  const char* cursor_mark_template;  // mark template of the entry under the cursor
  const char* plain_mark_template;   // mark template of the other entries
  const char* cursor_mark_attr;
  const char* plain_mark_attr;
  const char* cursor_title_attr;
  const char* plain_title_attr;
  const char* erase_attr;            // written before an entry or the page line is blanked
  const char* screen_init_seq;       // written when the menu starts
  const char* screen_exit_seq;       // written at exit once the menu has started
  int16_t always_show_page_no;       // show the label even with one page
  int16_t cross_page_moves;          // moving past the first or last entry changes the page
  int16_t origin_column;             // screen column of entry 1
  int16_t origin_row;                // screen row of entry 1
  int16_t row_step;
  int16_t columns;
  int16_t column_step;
  int16_t fill_order;                // 0 default, 1 V, 2 H
  int16_t rows;
  int16_t title_width;               // entry titles are cut to this many bytes
  int16_t page_title_width;          // page titles are cut to this many bytes
  int16_t start_page;
  int16_t selector_keys;             // 0 none, 1 digits, 2 letters
  int16_t select_on_key;
  int16_t key_interrupt;             // 0 none, else 1..255
  uint16_t key_interrupt_ax;
  int16_t key_interrupt_only;
  int16_t space_not_select;
  int16_t escape_disabled;
  int16_t list_only;
  int16_t jump_to_end;
  int16_t scan_only;
  int16_t messages_on;
};

const int16_t FILL_DEFAULT = 0, FILL_V = 1, FILL_H = 2;
const int16_t SELECTOR_NONE = 0, SELECTOR_DIGITS = 1, SELECTOR_LETTERS = 2;

extern MenuSettings settings;

// Puts every field back to its default; the run calls it first.
void init_settings();

// The -D preset: Japanese markers, marks, attributes and page line position.
void apply_d_preset();

// The -N and -F screen sequence presets.
void apply_n_preset();
void apply_f_preset();

// Rebuilds page_no_goto from page_no_row and page_no_column.
void rebuild_page_no_goto();
