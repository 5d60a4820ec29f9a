// Pages, entries and the current page state.
#include "menu/model.h"

#include <stddef.h>

#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"

MenuPage page_ring;
MenuPage* current_page;
MenuEntry* current_entries;
int16_t current_entry_count;
int16_t current_rows_used;
int16_t group_length;
NameList name_list;

void init_page_ring(MenuPage* sentinel) {
  sentinel->prev = sentinel;
  sentinel->next = sentinel;
}

MenuPage* append_page(MenuPage* sentinel) {
  MenuPage* page = (MenuPage*)must_alloc(sizeof(MenuPage));
  page->prev = sentinel->prev;
  page->next = sentinel;
  sentinel->prev->next = page;
  sentinel->prev = page;
  return page;
}

void set_page_title(MenuPage* page, const char* text, int16_t width) {
  page->title = copy_text(text);
  page->line_width = width;
}

void set_page_label(MenuPage* page, char* text, int16_t width) {
  page->label = text;
  page->line_width = width;
}

void set_page_counts(MenuPage* page, int16_t entry_count, int16_t rows_used) {
  page->entry_count = entry_count;
  page->rows_used = rows_used;
}

void drop_page_title(MenuPage* page) {
  release(page->title);
  page->title = nullptr;
}

void drop_page(MenuPage* page) {
  page->prev->next = page->next;
  page->next->prev = page->prev;
  release(page->title);
  release(page);
}

MenuPage* next_page_or_none(MenuPage* sentinel, MenuPage* page) {
  return page->next == sentinel ? NULL : page->next;
}

MenuPage* next_page(MenuPage* sentinel, MenuPage* page) {
  return page->next == sentinel ? page : page->next;
}

MenuPage* previous_page(MenuPage* sentinel, MenuPage* page) {
  return page->prev == sentinel ? page : page->prev;
}

void init_entry_list(MenuEntry* head) { head->next = nullptr; }

void append_entry(MenuEntry* head, const char* text, BatchPosition position,
                  int16_t width) {
  MenuEntry* last = head;
  while (last->next != nullptr) last = last->next;
  // The record and its title in one lasting block, the title after it. A
  // width counts bytes, so a title of some width needs no measuring.
  uint16_t size = (uint16_t)((width > 0 ? (uint16_t)width : text_length(text)) + 1);
  MenuEntry* entry = (MenuEntry*)must_alloc_lasting((uint16_t)(sizeof(MenuEntry) + size));
  entry->title = (char*)(entry + 1);
  copy_bytes(entry->title, text, size);
  entry->cursor_mark = entry->plain_mark = entry->cursor_address = nullptr;
  entry->width = width;
  entry->select_key = 0;
  entry->batch_position = position;
  entry->next = nullptr;
  last->next = entry;
}

void set_entry_display(MenuEntry* entry, char* cursor_mark, char* plain_mark,
                       char* cursor_address, int16_t width, int16_t select_key) {
  entry->cursor_mark = cursor_mark;
  entry->plain_mark = plain_mark;
  entry->cursor_address = cursor_address;
  entry->width = width;
  entry->select_key = select_key;
}

MenuEntry* entry_at(MenuEntry* head, int16_t n) {
  MenuEntry* entry = head;
  for (int16_t i = 0; i < n; ++i) {
    entry = entry->next;
    if (entry == nullptr) fatal("program error", 255);
  }
  return entry;
}

void make_page_current(MenuPage* page) {
  current_page = page;
  current_entries = &page->entries;
  current_entry_count = page->entry_count;
  current_rows_used = page->rows_used;
  group_length = line_length_of(page);
}

int16_t line_length_of(const MenuPage* page) {
  return settings.fill_order == FILL_H ? settings.columns : page->rows_used;
}

int16_t compute_rows_used(int16_t entry_count) {
  if (settings.fill_order == FILL_V)
    return entry_count < settings.rows ? entry_count : settings.rows;
  // Rounded up without a sum, which a huge columns would make wrap.
  return (int16_t)(entry_count / settings.columns + (entry_count % settings.columns != 0));
}
