// Page layout and drawing: the stored positions, marks, widths and keys, and
// the exact bytes that drawing and erasing write.
#include "screen/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program.h"
#include "base/settings.h"
#include "platform/sim/sim.h"
#include "screen/test_menu.h"
#include "tests/exit_trap.h"

namespace {

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::boot(sim::Machine());
    init_settings();
  }
  // The console bytes written by body.
  template <typename F>
  std::string written(F body) {
    size_t before = sim::console_bytes().size();
    body();
    return sim::console_bytes().substr(before);
  }
  std::vector<std::string> addresses(int page) {
    std::vector<std::string> out;
    for (MenuEntry* e = test_menu::page_number(page)->entries.next; e; e = e->next)
      out.push_back(e->cursor_address);
    return out;
  }
};

TEST_F(Layout, OnePageOfTwoEntries) {
  test_menu::build({{"", {"A", "B"}}});
  make_page_current(test_menu::page_number(1));
  EXPECT_EQ(written(draw_page), "\x1b[1;76H\x1b[5;20H\x1b[mA\x1b[7;20H\x1b[mB");
  // The label counts in the line width even while it is not shown.
  EXPECT_EQ(written(erase_page), "\x1b[m\x1b[1;76H   \x1b[5;20H \x1b[7;20H ");
}

TEST_F(Layout, TwoPagesShowTheLabel) {
  test_menu::build({{"", {"A", "B"}}, {"", {"C"}}});
  make_page_current(test_menu::page_number(1));
  EXPECT_EQ(written(draw_page), "\x1b[1;76H(1)\x1b[5;20H\x1b[mA\x1b[7;20H\x1b[mB");
  EXPECT_EQ(written(erase_page), "\x1b[m\x1b[1;76H   \x1b[5;20H \x1b[7;20H ");
  make_page_current(test_menu::page_number(2));
  EXPECT_EQ(written(draw_page), "\x1b[1;76H(2)\x1b[5;20H\x1b[mC");
}

TEST_F(Layout, EveryAttributeInItsPlace) {
  settings.always_show_page_no = 1;
  settings.page_no_attr = "<pa>";
  settings.page_title_attr = "<ta>";
  settings.plain_mark_attr = "<ma>";
  settings.plain_title_attr = "<ea>";
  settings.erase_attr = "<er>";
  settings.plain_mark_template = "-%d-";
  settings.cursor_mark_template = "%d>";
  test_menu::build({{"Tools", {"Ed", "Calc"}}});
  EXPECT_EQ(written(draw_page),
            "\x1b[1;76H<pa>(1)<ta>Tools"
            "\x1b[5;20H<ma>-1-<ea>Ed"
            "\x1b[7;20H<ma>-2-<ea>Calc");
  // Widths: the longer mark (3 bytes) plus the title; line: 5 + 3.
  EXPECT_EQ(written(erase_page),
            "<er>\x1b[1;76H        \x1b[5;20H     \x1b[7;20H       ");
  MenuEntry* first = test_menu::page_number(1)->entries.next;
  EXPECT_STREQ(first->cursor_mark, "1>");
  EXPECT_STREQ(first->plain_mark, "-1-");
  EXPECT_EQ(first->width, 5);
  EXPECT_EQ(test_menu::page_number(1)->line_width, 8);
}

TEST_F(Layout, MarksCountFromOneOnEveryPage) {
  settings.rows = 2;
  settings.cursor_mark_template = "%d";
  settings.page_no_template = "[%d/%D]";
  test_menu::build({{"", {"A", "B"}}, {"", {"C", "D"}}, {"", {"E"}}});
  EXPECT_STREQ(test_menu::page_number(3)->entries.next->cursor_mark, "1");
  EXPECT_STREQ(test_menu::page_number(3)->label, "[3/\x82\x52]");
  EXPECT_EQ(test_menu::page_number(3)->line_width, 6);
}

TEST_F(Layout, SevenEntriesInEachFillOrder) {
  settings.columns = 3;
  test_menu::build({{"", test_menu::numbered(7)}});
  EXPECT_EQ(addresses(1), (std::vector<std::string>{
                              "\x1b[5;20H", "\x1b[7;20H", "\x1b[9;20H", "\x1b[5;45H",
                              "\x1b[7;45H", "\x1b[9;45H", "\x1b[5;70H"}));
  settings.fill_order = FILL_H;
  test_menu::build({{"", test_menu::numbered(7)}});
  EXPECT_EQ(addresses(1), (std::vector<std::string>{
                              "\x1b[5;20H", "\x1b[5;45H", "\x1b[5;70H", "\x1b[7;20H",
                              "\x1b[7;45H", "\x1b[7;70H", "\x1b[9;20H"}));
  settings.fill_order = FILL_V;
  test_menu::build({{"", test_menu::numbered(7)}});
  EXPECT_EQ(addresses(1), (std::vector<std::string>{
                              "\x1b[5;20H", "\x1b[7;20H", "\x1b[9;20H", "\x1b[11;20H",
                              "\x1b[13;20H", "\x1b[15;20H", "\x1b[17;20H"}));
}

TEST_F(Layout, HugeStepsGiveTheTruePositions) {
  // 16-bit sums would wrap these to negative rows and columns.
  settings.rows = 3;
  settings.row_step = 32767;
  test_menu::build({{"", test_menu::numbered(3)}});
  EXPECT_EQ(addresses(1), (std::vector<std::string>{"\x1b[5;20H", "\x1b[32772;20H",
                                                    "\x1b[65539;20H"}));
  settings.rows = 1;
  settings.columns = 3;
  settings.column_step = 32767;
  test_menu::build({{"", test_menu::numbered(3)}});
  EXPECT_EQ(addresses(1), (std::vector<std::string>{"\x1b[5;20H", "\x1b[5;32787H",
                                                    "\x1b[5;65554H"}));
  settings.fill_order = FILL_H;
  settings.columns = 1;
  settings.origin_row = 999;
  test_menu::build({{"", test_menu::numbered(2)}});
  EXPECT_EQ(addresses(1), (std::vector<std::string>{"\x1b[999;20H", "\x1b[33766;20H"}));
}

// Entries in the same place on pages of the same line length share one
// copy of their cursor address and marks; pages of another line length
// (here 3 entries in a column of 2, against 2 in one) get their own.
TEST_F(Layout, OnePlaceOneCopy) {
  settings.rows = 2;
  settings.columns = 2;
  settings.cursor_mark_template = "%d>";
  test_menu::build({{"", test_menu::numbered(4)}, {"", test_menu::numbered(2)},
                    {"", test_menu::numbered(3)}, {"", test_menu::numbered(4)}});
  auto entry = [](int page, int n) { return entry_at(&test_menu::page_number(page)->entries, (int16_t)n); };
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(entry(4, n)->cursor_address, entry(1, n)->cursor_address) << n;
    EXPECT_EQ(entry(4, n)->cursor_mark, entry(1, n)->cursor_mark) << n;
  }
  EXPECT_NE(entry(2, 2)->cursor_address, entry(1, 2)->cursor_address);
  EXPECT_EQ(addresses(1), (std::vector<std::string>{"\x1b[5;20H", "\x1b[7;20H", "\x1b[5;45H",
                                                    "\x1b[7;45H"}));
  EXPECT_EQ(addresses(2), (std::vector<std::string>{"\x1b[5;20H", "\x1b[5;45H"}));
  EXPECT_EQ(addresses(3), (std::vector<std::string>{"\x1b[5;20H", "\x1b[7;20H", "\x1b[5;45H"}));
  EXPECT_EQ(addresses(4), addresses(1));
  EXPECT_STREQ(entry(3, 3)->cursor_mark, "3>");
  EXPECT_EQ(entry(3, 3)->width, 4);
  // With H every page's line is a row: the short page shares too.
  settings.fill_order = FILL_H;
  test_menu::build({{"", test_menu::numbered(4)}, {"", test_menu::numbered(2)}});
  EXPECT_EQ(entry(2, 2)->cursor_address, entry(1, 2)->cursor_address);
  EXPECT_EQ(addresses(2), (std::vector<std::string>{"\x1b[5;20H", "\x1b[5;45H"}));
}

std::string keys_of(int page) {
  std::string keys;
  for (MenuEntry* e = test_menu::page_number(page)->entries.next; e; e = e->next)
    keys += (char)e->select_key;
  return keys;
}

TEST_F(Layout, SelectorKeysStartAgainOnEveryPage) {
  settings.rows = 30;
  test_menu::build({{"", test_menu::numbered(27)}, {"", test_menu::numbered(2)}});
  EXPECT_EQ(keys_of(1), "123456789012345678901234567");
  EXPECT_EQ(keys_of(2), "12");
  settings.selector_keys = SELECTOR_LETTERS;
  test_menu::build({{"", test_menu::numbered(28)}, {"", test_menu::numbered(2)}});
  EXPECT_EQ(keys_of(1), "ABCDEFGHIJKLMNOPQRSTUVWXYZAB");
  EXPECT_EQ(keys_of(2), "AB");
}

TEST_F(Layout, ScreenSequencesAtStartAndExit) {
  apply_n_preset();
  test_menu::build({{"", {"A"}}});
  int code = exit_trap::run([] {
    begin_screen();
    exit_program(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(sim::console_bytes(), "\x1b[>5h\x1b[>1h\x1b[m\x1b[>5l\x1b[>1l");
}

}  // namespace
