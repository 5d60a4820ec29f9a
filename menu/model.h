// The menu model: pages in a ring with one sentinel, entries in singly
// linked lists, the name list, and the current page state.
#pragma once

#include <stdint.h>

#include "shell/batch_position.h"

// One title of the menu; also a name of the NameList and the head of a list.
struct MenuEntry {
  char* title;           // title as the scanner cut it; in a NameList, the name
  char* cursor_mark;     // mark shown while the cursor is on the entry
  char* plain_mark;      // mark shown otherwise
  char* cursor_address;  // "\e[row;colH" of the entry's place
  int16_t width;         // title width; after the layout the display width
  int16_t select_key;    // character code of the entry's selector key
  BatchPosition batch_position;  // offset just after the entry's title line
  MenuEntry* next;
};

typedef MenuEntry NameList;

struct MenuPage {
  MenuPage* prev;
  MenuPage* next;
  MenuEntry entries;   // list head
  char* title;         // page title, or ""
  char* label;         // page-number label (filled by the layout)
  int16_t line_width;  // title width, after the layout plus the label length
  int16_t entry_count;
  int16_t rows_used;
};

extern MenuPage page_ring;  // the sentinel
extern MenuPage* current_page;
extern MenuEntry* current_entries;
extern int16_t current_entry_count;
extern int16_t current_rows_used;
extern int16_t group_length;  // the current page's line length: the step of the movement rules
extern NameList name_list;

void init_page_ring(MenuPage* sentinel);
MenuPage* append_page(MenuPage* sentinel);
void set_page_title(MenuPage* page, const char* text, int16_t width);
// Stores text itself, the layout's lasting expansion, not a copy.
void set_page_label(MenuPage* page, char* text, int16_t width);
void set_page_counts(MenuPage* page, int16_t entry_count, int16_t rows_used);
void drop_page_title(MenuPage* page);
void drop_page(MenuPage* page);
// The next page, or null after the last one; given the sentinel, the first.
MenuPage* next_page_or_none(MenuPage* sentinel, MenuPage* page);
// The next (previous) page, or page itself at the end of the ring.
MenuPage* next_page(MenuPage* sentinel, MenuPage* page);
MenuPage* previous_page(MenuPage* sentinel, MenuPage* page);

void init_entry_list(MenuEntry* head);
// Appends a record holding a copy of text at the end of the list; width is
// the title's width, which is its length (a NameList's names have 0). The
// record is never released: it is a lasting block, with its title in it.
void append_entry(MenuEntry* head, const char* text, BatchPosition position,
                  int16_t width);
// Stores the three strings themselves, not copies: they are the layout's
// lasting strings, which entries in the same place on other pages share.
void set_entry_display(MenuEntry* entry, char* cursor_mark, char* plain_mark,
                       char* cursor_address, int16_t width, int16_t select_key);
// The n-th record from 1; ends the run with "program error" (255) when the
// list is shorter.
MenuEntry* entry_at(MenuEntry* head, int16_t n);

// The current page becomes page: its entries, counts and group_length.
void make_page_current(MenuPage* page);
// The length of a page's lines, after which the layout begins the next row
// or column and by which the cursor moves across them: with H a row of
// columns entries, otherwise a column of the page's rows.
int16_t line_length_of(const MenuPage* page);
int16_t compute_rows_used(int16_t entry_count);
