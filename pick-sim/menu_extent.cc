// The menu's extent, from what the layout stored: each entry's cursor
// address and display width, and the page line's place and width.
#include "pick-sim/menu_extent.h"

#include <stdio.h>
#include <string.h>

#include "base/settings.h"
#include "menu/model.h"
#include "pick-sim/screen_model.h"
#include "screen/layout.h"

namespace sim {

namespace {

struct Reach {
  int columns = 0, rows = 0;
  void cover(int row, int column, int width) {
    if (width <= 0) return;
    int right = column + width - 1;
    if (right > columns) columns = right;
    if (row > rows) rows = row;
  }
};

// The page line as draw_page writes it: the label only when it is shown.
int page_line_width(const MenuPage* page) {
  bool label_shown = settings.always_show_page_no != 0 || page_count > 1;
  int label = page->label != nullptr ? (int)strlen(page->label) : 0;
  return label_shown ? page->line_width : page->line_width - label;
}

}  // namespace

MenuExtent menu_extent(int columns, int rows) {
  // The console's own bottom row once the start sequence has run.
  ScreenModel start;
  write_console(&start, settings.screen_init_seq != nullptr ? settings.screen_init_seq : "");
  MenuExtent extent;
  int number = 0;
  // The ring is empty, or not even made, before the batch file is read.
  for (const MenuPage* page = page_ring.next; page != nullptr && page != &page_ring;
       page = page->next) {
    ++number;
    if (page->label == nullptr) continue;  // not laid out: no menu yet
    Reach reach;
    reach.cover(settings.page_no_row, settings.page_no_column, page_line_width(page));
    for (const MenuEntry* e = page->entries.next; e != nullptr; e = e->next) {
      long row = 0, column = 0;
      if (e->cursor_address != nullptr &&
          sscanf(e->cursor_address, "\x1b[%ld;%ldH", &row, &column) == 2)
        reach.cover((int)row, (int)column, e->width);
    }
    // The console stops the cursor at its edges.
    if (reach.columns > ScreenModel::COLUMNS) reach.columns = ScreenModel::COLUMNS;
    if (reach.rows > start.bottom()) reach.rows = start.bottom();
    if (reach.columns > extent.columns) extent.columns = reach.columns;
    if (reach.rows > extent.rows) extent.rows = reach.rows;
    if (extent.page == 0 && (reach.columns > columns || reach.rows > rows)) extent.page = number;
  }
  return extent;
}

}  // namespace sim
