// Page layout and drawing. Before the menu starts every page is laid out
// once: its label, and for every entry the cursor address, both marks, the
// display width and the selector key are formatted and stored. Drawing and
// erasing afterwards only write those strings and blanks, so a page change
// or a cursor move costs no formatting and no allocation.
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

// True when the page line shows the page-number label.
bool label_shown() {
  return settings.always_show_page_no != 0 || page_count > 1;
}

}  // namespace

void layout_page(int16_t page_number) {
  MenuPage* page = current_page;
  char* label = expand_template(settings.page_no_template, page_number);
  set_page_label(page, label,
                 (int16_t)(page->line_width + (int16_t)text_length(label)));
  release(label);

  // Selector keys: digits 1 to 9 then 0, or letters A to Z.
  int16_t first_key = '1', last_key = '9', wrap_key = '0';
  if (settings.selector_keys == SELECTOR_LETTERS) {
    first_key = 'A';
    last_key = 'Z';
    wrap_key = 'A';
  }

  bool horizontal = settings.fill_order == FILL_H;
  int16_t line_length = horizontal ? settings.columns : current_rows_used;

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
    char address[ADDRESS_SIZE];
    format_text(address, sizeof address, "\x1b[%ld;%ldH", row, column);
    ++position;
    char* cursor_mark = expand_template(settings.cursor_mark_template, position);
    char* plain_mark = expand_template(settings.plain_mark_template, position);
    uint16_t cursor_length = text_length(cursor_mark);
    uint16_t plain_length = text_length(plain_mark);
    int16_t mark_width =
        (int16_t)(cursor_length > plain_length ? cursor_length : plain_length);
    set_entry_display(entry, cursor_mark, plain_mark, address,
                      (int16_t)(mark_width + entry->width), key);
    release(cursor_mark);
    release(plain_mark);

    if (++key > last_key) key = wrap_key;
    if (++slot > line_length) {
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
