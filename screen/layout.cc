// Page layout and drawing. Before the menu starts every page is laid out
// once: its label, and for every entry the cursor address, both marks, the
// display width and the selector key are stored (the strings formatted once
// for each place and shared by the entries in that place on later pages).
// Drawing and erasing afterwards only write those strings and blanks, so a
// page change or a cursor move costs no formatting and no allocation.
#include "screen/layout.h"

#include "base/format.h"
#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "menu/model.h"
#include "screen/console.h"
#include "screen/template.h"

int16_t page_count = 0;

namespace {

enum { ADDRESS_SIZE = 28 };  // "\e[row;colH" with two 10-digit positions and a NUL
// How far back the layout looks for a page to take strings from.
enum { LENDER_REACH = 8 };

// True when the page line shows the page-number label.
inline bool label_shown() {
  return settings.always_show_page_no != 0 || page_count > 1;
}

// The first entry of the page that lends the current one its strings, or
// null. An entry's cursor address and marks follow from its place on its
// page and from the page's line length alone (the settings no longer change
// once the scan is over), so entries in the same place on pages of the same
// line length share one lasting copy of each: the nearest of the last few
// pages laid out with that line length lends them.
inline MenuEntry* lender() {
  MenuPage* page = current_page;
  for (int16_t i = 0; i < LENDER_REACH; ++i) {
    page = page->prev;
    if (page == &page_ring) break;
    if (line_length_of(page) == group_length) return page->entries.next;
  }
  return NULL;
}

}  // namespace

void layout_page(int16_t page_number) {
  MenuPage* page = current_page;
  char* label = expand_template(settings.page_no_template, page_number);
  set_page_label(page, label,
                 (int16_t)(page->line_width + (int16_t)text_length(label)));

  // Selector keys: digits 1 to 9 then 0, or letters A to Z.
  int16_t first_key = '1', last_key = '9', wrap_key = '0';
  if (settings.selector_keys == SELECTOR_LETTERS) {
    first_key = 'A';
    last_key = 'Z';
    wrap_key = 'A';
  }

  bool horizontal = settings.fill_order == FILL_H;
  MenuEntry* lent = lender();

  // The running position is kept in 32 bits: with huge steps a 16-bit sum
  // would wrap to a negative screen position. Ordinary values come out as
  // before; larger ones are written as they are, beyond the screen's edge.
  // At most 32767 entries of steps below 32768 stay far within 32 bits.
  int32_t column = settings.origin_column;
  int32_t row = settings.origin_row;
  int16_t slot = 1;
  int16_t position = 0;
  int16_t key = first_key;
  for (MenuEntry* entry = current_entries->next; entry != nullptr;
       entry = entry->next) {
    ++position;
    char* address;
    char* cursor_mark;
    char* plain_mark;
    if (lent != nullptr) {
      address = lent->cursor_address;
      cursor_mark = lent->cursor_mark;
      plain_mark = lent->plain_mark;
      lent = lent->next;
    } else {
      char text[ADDRESS_SIZE];
      address = copy_lasting(text, format_text(text, sizeof text, "\x1b[%ld;%ldH", row, column));
      cursor_mark = expand_template(settings.cursor_mark_template, position);
      plain_mark = expand_template(settings.plain_mark_template, position);
    }
    uint16_t cursor_length = text_length(cursor_mark);
    uint16_t plain_length = text_length(plain_mark);
    int16_t mark_width =
        (int16_t)(cursor_length > plain_length ? cursor_length : plain_length);
    set_entry_display(entry, cursor_mark, plain_mark, address,
                      (int16_t)(mark_width + entry->width), key);

    if (++key > last_key) key = wrap_key;
    if (++slot > group_length) {
      slot = 1;
      if (horizontal) {
        column = settings.origin_column;
        row += settings.row_step;
      } else {
        row = settings.origin_row;
        column += settings.column_step;
      }
    } else if (horizontal) {
      column += settings.column_step;
    } else {
      row += settings.row_step;
    }
  }
}

void draw_page() {
  put_text(settings.page_no_goto);
  if (label_shown()) {
    put_text(settings.page_no_attr);
    put_text(current_page->label);
  }
  put_text(settings.page_title_attr);
  put_text(current_page->title);
  for (MenuEntry* entry = current_entries->next; entry != nullptr;
       entry = entry->next) {
    put_text(entry->cursor_address);
    put_text(settings.plain_mark_attr);
    put_text(entry->plain_mark);
    put_text(settings.plain_title_attr);
    put_text(entry->title);
  }
}

void erase_page() {
  put_text(settings.erase_attr);
  put_text(settings.page_no_goto);
  put_blanks(current_page->line_width);
  for (MenuEntry* entry = current_entries->next; entry != nullptr;
       entry = entry->next) {
    put_text(entry->cursor_address);
    put_blanks(entry->width);
  }
}

void begin_screen() {
  put_text(settings.screen_init_seq);
  at_exit(end_screen);
}

void end_screen() { put_text(settings.screen_exit_seq); }

void layout_every_page() {
  page_count = 0;
  current_page = &page_ring;
  while ((current_page = next_page_or_none(&page_ring, current_page)) != nullptr) {
    make_page_current(current_page);
    // Held at the largest 16-bit count: pages beyond it (only a host heap
    // holds so many) all show that number instead of a wrapped one.
    if (page_count < 32767) page_count = (int16_t)(page_count + 1);
    layout_page(page_count);
  }
}
