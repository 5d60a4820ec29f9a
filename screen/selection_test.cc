// The selection loop in-process on the simulated machine: the key table and
// the slots it reaches, the prefix states, page changes, selector keys, the
// codes of a key interrupt and the registers it is handed, the two entry
// draws of every key, and the finish.
#include "screen/selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/program.h"
#include "base/settings.h"
#include "platform/sim/sim.h"
#include "screen/test_menu.h"
#include "tests/exit_trap.h"

namespace {

enum : uint8_t { KEY_INTERRUPT = 0x60 };

struct Outcome {
  int code;    // exit code of the run: 0 after the menu, 125 when keys ran out
  int result;  // what selection_loop returned
  int page;    // place of the current page afterwards
  std::string console;
  std::vector<sim::InterruptCall> calls;
};

bool ends_with(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

int place_of(MenuPage* page) {
  int n = 0;
  for (MenuPage* p = &page_ring; p != page; p = p->next) ++n;
  return n;
}

class Selection : public ::testing::Test {
 protected:
  void SetUp() override { init_settings(); }

  // Boots a machine with keys (and, when answers are given, a key interrupt
  // that answers with them), builds pages, runs the menu and ends the run.
  Outcome run(const std::vector<test_menu::Page>& pages,
              const std::vector<uint8_t>& keys,
              const std::vector<uint16_t>* answers = nullptr) {
    sim::Machine machine;
    machine.keys = keys;
    if (answers != nullptr) machine.interrupts[KEY_INTERRUPT] = *answers;
    sim::boot(machine);
    test_menu::build(pages);
    Outcome out{};
    out.result = -1;
    std::string ended;
    out.code = exit_trap::run(
        [&] {
          out.result = selection_loop();
          out.page = place_of(current_page);
          exit_program(0);
        },
        [&] { return std::to_string(out.result) + " " + std::to_string(out.page); }, &ended);
    out.result = atoi(ended.c_str());
    out.page = atoi(ended.c_str() + ended.find(' ') + 1);
    out.console = sim::console_bytes();
    out.calls = sim::interrupt_calls();
    return out;
  }
  Outcome run_codes(const std::vector<test_menu::Page>& pages,
                    const std::vector<uint16_t>& answers) {
    settings.key_interrupt = KEY_INTERRUPT;
    settings.key_interrupt_only = 1;
    return run(pages, {}, &answers);
  }
};

const std::vector<test_menu::Page> two_pages = {{"", {"A", "B", "C"}},
                                                {"", {"D", "E"}}};

TEST_F(Selection, WholeStreamOfTwoKeys) {
  Outcome out = run({{"", {"A", "B"}}}, {0x0A, 0x0D});
  const std::string cursor_a = "\x1b[m\x1b[5;20H \x1b[5;20H\x1b[47mA";
  const std::string plain_a = "\x1b[m\x1b[5;20H \x1b[5;20H\x1b[mA";
  const std::string cursor_b = "\x1b[m\x1b[7;20H \x1b[7;20H\x1b[47mB";
  EXPECT_EQ(out.console,
            "\x1b[1;76H\x1b[5;20H\x1b[mA\x1b[7;20H\x1b[mB" + cursor_a +  // start
                plain_a + cursor_b +                                 // Down
                "\x1b[7;20H\r\n\r\n"                                 // Enter
                "\x1b[m");                                           // at exit
  EXPECT_EQ(out.result, 2);
  EXPECT_EQ(out.code, 0);
}

TEST_F(Selection, IgnoredCodesStillRedrawTwoEntries) {
  settings.cursor_mark_template = ">";
  settings.plain_mark_template = " ";
  Outcome one = run({{"", {"A"}}}, {0x0D});
  Outcome ignored = run({{"", {"A"}}}, {0x7E, 0x00, 0x41, 0x0E, 0x10, 0x0D});
  const std::string plain = "\x1b[m\x1b[5;20H  \x1b[5;20H \x1b[mA";
  const std::string cursor = "\x1b[m\x1b[5;20H  \x1b[5;20H>\x1b[47mA";
  std::string pairs;
  for (int i = 0; i < 5; ++i) pairs += plain + cursor;
  std::string start = one.console.substr(0, one.console.find("\r\n") - 7);
  EXPECT_EQ(ignored.console, start + pairs + one.console.substr(start.size()));
}

TEST_F(Selection, PrefixStates) {
  settings.selector_keys = SELECTOR_LETTERS;
  struct Case {
    std::vector<uint8_t> keys;
    int entry;
  } cases[] = {
      {{0x00, 0x42}, 1},              // a prefixed letter is no selector key
      {{0x00, 0x42, 0x42}, 2},        // the prefix held for one code only
      {{0x00, 0x50}, 2},              // Down arrow
      {{0x00, 0x50, 0x50}, 2},        // a second 0x50 without its prefix
      {{0x00, 0x00, 0x50}, 2},        // 0 after 0 keeps the prefix
      {{0x00, 0x0A}, 2},              // a one-code key after the prefix
      {{0x0A, 0x0A, 0x00, 0x48}, 2},  // Up arrow
      {{0x48}, 1},                    // 'H' is the Up arrow's scan code
      {{0x68}, 8},                    // 'h' finds the entry bearing H
      {{0x50}, 1},                    // 'P' alone is ignored too
      {{0x00, 0x51, 0x00, 0x49, 0x0A}, 2},  // Page Down, Page Up: one page
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> keys = c.keys;
    keys.push_back(0x0D);
    Outcome out = run({{"", test_menu::numbered(10)}}, keys);
    EXPECT_EQ(out.result, c.entry) << ::testing::PrintToString(c.keys);
  }
}

// Every code that reaches a slot, from every entry of a page of 7 entries in
// groups of 3, in both kinds of layout, to where the screen says it goes.
// The cursor is placed with a code from the key interrupt first.
//   column-wise:  1 4 7      H:  1 2 3
//                 2 5            4 5 6
//                 3 6            7
TEST_F(Selection, KeyCodesReachTheirSlots) {
  struct Slot {
    const char* name;
    std::vector<std::vector<uint16_t>> codes;
    const char* column_wise;  // the entry reached from 1 .. 7
    const char* horizontal;
  } slots[] = {
      {"row start", {{0x01}, {0x00, 0x73}}, "1231231", "1114447"},
      {"column bottom", {{0x03}}, "3336667", "7567567"},
      {"down", {{0x18}, {0x0A}, {0x1F}, {0x00, 0x50}}, "2345677", "4567567"},
      {"row end", {{0x06}, {0x00, 0x74}}, "7567567", "3336667"},
      {"left", {{0x13}, {0x08}, {0x1D}, {0x00, 0x4B}}, "1231234", "1123456"},
      {"right", {{0x04}, {0x0C}, {0x1C}, {0x00, 0x4D}}, "4567567", "2345677"},
      {"column top", {{0x12}}, "1114447", "1231231"},
      {"up", {{0x05}, {0x0B}, {0x1E}, {0x00, 0x48}}, "1123456", "1231234"},
  };
  for (int16_t fill : {FILL_DEFAULT, FILL_H}) {
    init_settings();
    settings.fill_order = fill;
    settings.columns = 3;
    for (const Slot& s : slots) {
      const char* expected = fill == FILL_H ? s.horizontal : s.column_wise;
      for (const std::vector<uint16_t>& codes : s.codes) {
        for (int16_t e = 1; e <= 7; ++e) {
          std::vector<uint16_t> answers = {(uint16_t)(0x100 + e)};
          answers.insert(answers.end(), codes.begin(), codes.end());
          answers.push_back(0x0D);
          Outcome out = run_codes({{"", test_menu::numbered(7)}}, answers);
          EXPECT_EQ(out.result, expected[e - 1] - '0')
              << s.name << ", fill " << fill << " code " << codes.back() << " from " << e;
        }
      }
    }
  }
}

TEST_F(Selection, ColumnWisePagesCrossWithUpAndDown) {
  struct Case {
    std::vector<uint8_t> keys;
    int page, entry;
  } cases[] = {
      {{0x0A, 0x0A, 0x0A}, 2, 1},          // Down past the last entry
      {{0x0A, 0x0A, 0x0A, 0x0B}, 1, 3},    // and Up back onto the last
      {{0x0B}, 1, 1},                      // Up on the first page
      {{0x0E, 0x0E, 0x0A, 0x0A}, 2, 2},    // Down on the last page's last entry
      {{0x0E, 0x10}, 1, 1},                // Ctrl+P lands on entry 1
      {{0x0E, 0x0A, 0x10}, 1, 1},
      {{0x00, 0x51, 0x0C}, 2, 1},          // Right never crosses here
      {{0x0E, 0x08}, 2, 1},                // nor does Left
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> keys = c.keys;
    keys.push_back(0x0D);
    Outcome out = run(two_pages, keys);
    EXPECT_EQ(out.page, c.page) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(out.result, c.entry) << ::testing::PrintToString(c.keys);
  }
  settings.cross_page_moves = 0;
  EXPECT_EQ(run(two_pages, {0x0A, 0x0A, 0x0A, 0x0D}).page, 1);
  EXPECT_EQ(run(two_pages, {0x0E, 0x0B, 0x0D}).page, 2);
}

TEST_F(Selection, HorizontalPagesCrossWithLeftAndRight) {
  settings.fill_order = FILL_H;
  settings.columns = 3;
  const std::vector<test_menu::Page> pages = {{"", test_menu::numbered(7)},
                                              {"", test_menu::numbered(4)}};
  struct Case {
    std::vector<uint8_t> keys;
    int page, entry;
  } cases[] = {
      {{0x03, 0x0C}, 2, 1},        // bottom of column 1 is entry 7, the last
      {{0x03, 0x0C, 0x0C}, 2, 2},
      {{0x06, 0x0C}, 1, 4},        // end of row 1, then Right wraps to row 2
      {{0x0A, 0x0A, 0x0C}, 2, 1},  // entry 7, Right: next page
      {{0x0A, 0x0A, 0x0A}, 1, 7},  // Down never crosses
      {{0x0E, 0x08}, 1, 7},        // Left from entry 1 of page 2
      {{0x0E, 0x0B}, 2, 1},        // Up never crosses
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> keys = c.keys;
    keys.push_back(0x0D);
    Outcome out = run(pages, keys);
    EXPECT_EQ(out.page, c.page) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(out.result, c.entry) << ::testing::PrintToString(c.keys);
  }
}

TEST_F(Selection, APageChangeErasesThenDraws) {
  Outcome stay = run(two_pages, {0x0B, 0x0D});
  EXPECT_EQ(stay.console.find("\x1b[1;76H   "), std::string::npos);
  Outcome cross = run(two_pages, {0x0E, 0x0D});
  const std::string erase1 = "\x1b[m\x1b[1;76H   \x1b[5;20H \x1b[7;20H \x1b[9;20H ";
  const std::string draw2 = "\x1b[1;76H(2)\x1b[5;20H\x1b[mD\x1b[7;20H\x1b[mE";
  size_t at = cross.console.find(erase1 + draw2);
  ASSERT_NE(at, std::string::npos);
  // Then entry 1 of the new page twice: plain, then cursor.
  EXPECT_EQ(cross.console.substr(at + erase1.size() + draw2.size()),
            "\x1b[m\x1b[5;20H \x1b[5;20H\x1b[mD"
            "\x1b[m\x1b[5;20H \x1b[5;20H\x1b[47mD"
            "\x1b[7;20H\r\n\r\n\x1b[m");
}

TEST_F(Selection, TheInterruptIsToldWhereTheCursorIs) {
  settings.key_interrupt = KEY_INTERRUPT;
  settings.key_interrupt_ax = 0x1234;
  settings.start_page = 1;
  Outcome out = run(two_pages, {0x0A, 0x0A, 0x0E, 0x0A, 0x0D});
  struct Registers {
    uint16_t bx, cx, dx;
  } expected[] = {{1, 3, 1}, {2, 3, 1}, {3, 3, 1}, {1, 2, 2}, {2, 2, 2}};
  ASSERT_EQ(out.calls.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(out.calls[i].number, KEY_INTERRUPT);
    EXPECT_EQ(out.calls[i].ax, 0x1234);
    EXPECT_EQ(out.calls[i].bx, expected[i].bx) << i;
    EXPECT_EQ(out.calls[i].cx, expected[i].cx) << i;
    EXPECT_EQ(out.calls[i].dx, expected[i].dx) << i;
  }
  EXPECT_EQ(out.result, 2);
  EXPECT_EQ(out.page, 2);
}

TEST_F(Selection, StartPageBeyondTheLastShowsTheLast) {
  settings.key_interrupt = KEY_INTERRUPT;
  settings.start_page = 5;
  Outcome out = run({{"", {"A"}}, {"", {"B"}}, {"", {"C", "D"}}}, {0x0D});
  EXPECT_EQ(out.page, 3);
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_EQ(out.calls[0].bx, 1);
  EXPECT_EQ(out.calls[0].cx, 2);
  EXPECT_EQ(out.calls[0].dx, 3);
}

// Past 32767 pages (only a host heap holds so many) every page shows and
// reports 32767; the way back still counts from the true place.
TEST_F(Selection, PageNumbersBeyondSixteenBitsAreHeld) {
  settings.key_interrupt = KEY_INTERRUPT;
  settings.start_page = 32766;
  std::vector<test_menu::Page> pages(32769, test_menu::Page{"", {"A"}});
  Outcome out = run(pages, {0x0E, 0x0E, 0x0E, 0x10, 0x10, 0x10, 0x1B});
  EXPECT_STREQ(test_menu::page_number(32766)->label, "(32766)");
  EXPECT_STREQ(test_menu::page_number(32767)->label, "(32767)");
  EXPECT_STREQ(test_menu::page_number(32769)->label, "(32767)");
  EXPECT_EQ(page_count, 32767);
  EXPECT_NE(out.console.find("(32767)"), std::string::npos);  // the label is drawn
  const uint16_t expected[] = {32766, 32767, 32767, 32767, 32767, 32767, 32766};
  ASSERT_EQ(out.calls.size(), 7u);
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(out.calls[i].dx, expected[i]) << i;
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(out.page, 32766);
}

TEST_F(Selection, CodesFromTheKeyInterrupt) {
  const std::vector<test_menu::Page> five = {{"", test_menu::numbered(5)}};
  struct Case {
    std::vector<uint16_t> answers;
    int select_on_key;
    int result;
  } cases[] = {
      {{0xFFFF, 0x8000, 0x0103, 0x0D}, 0, 3},  // waiting, then entry 3
      {{0x0103, 0x0A}, 1, 3},                  // selects at once
      {{0x0109, 0x0200, 0x0D}, 0, 1},          // no entry 9, no entry 0
      {{0x7F05, 0x0D}, 0, 5},                  // low 8 bits name the entry
      {{0x7FFF, 0x0D}, 0, 1},                  // entry 255 is not there
      {{0x0000, 0x0050, 0x0D}, 0, 2},          // 0 is the prefix here too
      {{0x0100, 0x0A, 0x0D}, 0, 2},            // redraw keeps the cursor
      {{0x001B}, 0, 0},
  };
  for (const Case& c : cases) {
    settings.select_on_key = (int16_t)c.select_on_key;
    Outcome out = run_codes(five, c.answers);
    EXPECT_EQ(out.result, c.result) << ::testing::PrintToString(c.answers);
  }
}

TEST_F(Selection, RedrawCodeDrawsThePageAgain) {
  const std::string page = "\x1b[1;76H\x1b[5;20H\x1b[mA";
  Outcome plain = run_codes({{"", {"A"}}}, {0x0D});
  Outcome redrawn = run_codes({{"", {"A"}}}, {0x0100, 0x0D});
  auto count = [&](const std::string& s) {
    size_t n = 0;
    for (size_t at = s.find(page); at != std::string::npos; at = s.find(page, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(plain.console), 1u);
  EXPECT_EQ(count(redrawn.console), 2u);
}

TEST_F(Selection, SelectorKeys) {
  struct Case {
    int16_t kind;
    int select_on_key;
    std::vector<uint8_t> keys;
    int result;
  } cases[] = {
      // Twelve entries bear 1 .. 9, 0, 1, 2.
      {SELECTOR_DIGITS, 0, {0x31}, 11},
      {SELECTOR_DIGITS, 0, {0x31, 0x31}, 1},
      {SELECTOR_DIGITS, 0, {0x30}, 10},
      {SELECTOR_DIGITS, 0, {0x41}, 1},  // letters are no digit keys
      {SELECTOR_DIGITS, 1, {0x32}, 2},  // selects at once
      {SELECTOR_DIGITS, 1, {0x31}, 1},  // the cursor's own entry first
      {SELECTOR_DIGITS, 1, {0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A,
                            0x0A, 0x0A, 0x31}, 11},
      {SELECTOR_LETTERS, 0, {0x62}, 2},  // 'b'
      {SELECTOR_LETTERS, 0, {0x61}, 1},  // 'a': only the cursor's entry
      {SELECTOR_LETTERS, 0, {0x4C}, 12},
      {SELECTOR_LETTERS, 0, {0x31}, 1},
      {SELECTOR_NONE, 0, {0x32, 0x62}, 1},
      {SELECTOR_NONE, 1, {0x32, 0x62}, 1},
  };
  for (const Case& c : cases) {
    init_settings();
    settings.rows = 12;
    settings.selector_keys = c.kind;
    settings.select_on_key = (int16_t)c.select_on_key;
    std::vector<uint8_t> keys = c.keys;
    keys.push_back(0x0D);
    Outcome out = run({{"", test_menu::numbered(12)}}, keys);
    EXPECT_EQ(out.result, c.result) << c.kind << " " << c.select_on_key << " "
                                    << ::testing::PrintToString(c.keys);
  }
}

TEST_F(Selection, SelectorKeysDoNotLookPastThePage) {
  settings.selector_keys = SELECTOR_LETTERS;
  settings.rows = 3;
  Outcome out = run({{"", {"A", "B", "C"}}, {"", {"D", "E"}}}, {0x64, 0x0E, 0x63, 0x0D});
  EXPECT_EQ(out.page, 2);
  EXPECT_EQ(out.result, 1);  // 'd' found nothing on page 1, 'c' none on page 2
}

TEST_F(Selection, EnterSpaceAndEscape) {
  const std::vector<test_menu::Page> page = {{"", {"A", "B", "C"}}};
  EXPECT_EQ(run(page, {0x0A, 0x20}).result, 2);
  EXPECT_EQ(run(page, {0x0A, 0x1B}).result, 0);
  EXPECT_EQ(run(page, {0x03, 0x0D}).result, 3);  // Ctrl+C: bottom of the column
  settings.space_not_select = 1;
  settings.escape_disabled = 1;
  EXPECT_EQ(run(page, {0x20, 0x1B, 0x0A, 0x0D}).result, 2);
  Outcome stuck = run(page, {0x1B});
  EXPECT_EQ(stuck.code, sim::KEYS_RAN_OUT);
}

TEST_F(Selection, FinishStandsBelowTheLowestRow) {
  settings.columns = 2;  // 7 entries: rows used 4
  Outcome column_wise = run({{"", test_menu::numbered(7)}}, {0x06, 0x0D});
  EXPECT_EQ(column_wise.result, 5);
  EXPECT_TRUE(ends_with(column_wise.console, "\x1b[47mE5\x1b[11;20H\r\n\r\n\x1b[m"));
  settings.columns = 3;
  settings.fill_order = FILL_H;
  Outcome horizontal = run({{"", test_menu::numbered(7)}}, {0x1B});
  EXPECT_EQ(horizontal.result, 0);
  EXPECT_TRUE(ends_with(horizontal.console, "\x1b[47mE1\x1b[9;20H\r\n\r\n\x1b[m"));
}

}  // namespace
