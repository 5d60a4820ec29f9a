// Builds a menu in memory for the screen tests, the way the scanner and the
// run leave it: pages in the ring with their counts, every page laid out.
// Host C++; only the tests include it.
#pragma once

#include <string>
#include <vector>

#include "base/settings.h"
#include "base/text.h"
#include "menu/model.h"
#include "screen/layout.h"

namespace test_menu {

struct Page {
  std::string title;
  std::vector<std::string> entries;
};

// Entry e of page p (both from 1) gets the batch position 100 * p + e.
inline BatchPosition position_of(int page, int entry) {
  return (BatchPosition)(100 * page + entry);
}

// Builds the ring from pages with the settings in force, then lays every
// page out as the run does; the last page is left current.
inline void build(const std::vector<Page>& pages) {
  init_page_ring(&page_ring);
  int p = 0;
  for (const Page& page : pages) {
    ++p;
    MenuPage* made = append_page(&page_ring);
    init_entry_list(&made->entries);
    set_page_title(made, page.title.c_str(), (int16_t)page.title.size());
    int e = 0;
    for (const std::string& title : page.entries)
      append_entry(&made->entries, title.c_str(), position_of(p, ++e),
                   (int16_t)title.size());
    int16_t n = (int16_t)page.entries.size();
    set_page_counts(made, n, compute_rows_used(n));
  }
  layout_every_page();
  // The page laid out last stays current, so a test can draw it at once.
  if (page_ring.prev != &page_ring) current_page = page_ring.prev;
}

// Titles "E1" .. "En".
inline std::vector<std::string> numbered(int n, const std::string& stem = "E") {
  std::vector<std::string> titles;
  for (int i = 1; i <= n; ++i) titles.push_back(stem + std::to_string(i));
  return titles;
}

// The n-th page of the ring (from 1).
inline MenuPage* page_number(int n) {
  MenuPage* page = &page_ring;
  for (int i = 0; i < n; ++i) page = page->next;
  return page;
}

}  // namespace test_menu
