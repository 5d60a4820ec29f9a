// The menu's extent: what the layout stored, every page, at the console's
// edges, and the first page that a smaller terminal cuts off.
#include "pick-sim/menu_extent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "platform/sim/sim.h"
#include "screen/test_menu.h"

namespace {

using Pages = std::vector<test_menu::Page>;

TEST(MenuExtent, EveryPageAtTheConsolesEdges) {
  const std::string wide(70, 'W');
  struct Case {
    const char* what;
    std::function<void()> set;
    Pages pages;
    int columns, rows;  // the terminal asked about
    int want_columns, want_rows, want_page;
  } cases[] = {
      // One page: its label is not shown, so the page line reaches nothing.
      {"one page", [] {}, {{"", {"A", "B"}}}, 80, 24, 20, 7, 0},
      // Two pages: the label "(2)" at 76 reaches column 78.
      {"labels", [] {}, {{"", {"A", "B"}}, {"", {"C"}}}, 80, 24, 78, 7, 0},
      {"narrow terminal", [] {}, {{"", {"A", "B"}}, {"", {"C"}}}, 60, 24, 78, 7, 1},
      // Ten entries from row 7 reach row 25 once the function-key line is off.
      {"row 25",
       [] {
         settings.origin_row = 7;
         settings.screen_init_seq = "\x1b[>5h\x1b[>1h";
       },
       {{"", {"A", "B"}}, {"", test_menu::numbered(10)}}, 80, 24, 78, 25, 2},
      {"row 25 in a tall terminal",
       [] {
         settings.origin_row = 7;
         settings.screen_init_seq = "\x1b[>5h\x1b[>1h";
       },
       {{"", {"A", "B"}}, {"", test_menu::numbered(10)}}, 80, 25, 78, 25, 0},
      // While the function-key line holds row 25 the console stops at 24.
      {"function-key line shown", [] { settings.origin_row = 7; },
       {{"", {"A", "B"}}, {"", test_menu::numbered(10)}}, 80, 24, 78, 24, 0},
      // A title past the right edge wraps on the console: column 80 at most.
      {"wide title", [] {}, {{"", {"A"}}, {"", {wide}}}, 79, 25, 80, 5, 2},
  };
  for (const Case& c : cases) {
    sim::boot(sim::Machine());
    init_settings();
    c.set();
    test_menu::build(c.pages);
    sim::MenuExtent e = sim::menu_extent(c.columns, c.rows);
    EXPECT_EQ(e.columns, c.want_columns) << c.what;
    EXPECT_EQ(e.rows, c.want_rows) << c.what;
    EXPECT_EQ(e.page, c.want_page) << c.what;
  }
}

TEST(MenuExtent, NothingBeforeTheLayout) {
  sim::boot(sim::Machine());
  init_settings();
  init_page_ring(&page_ring);
  sim::MenuExtent e = sim::menu_extent(1, 1);
  EXPECT_EQ(e.columns, 0);
  EXPECT_EQ(e.rows, 0);
  EXPECT_EQ(e.page, 0);
}

}  // namespace
