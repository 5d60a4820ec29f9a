// Selection by name and the title listing, over a menu of three pages.
#include "menu/select.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/model.h"
#include "platform/sim/sim.h"
#include "shell/batch.h"
#include "tests/exit_trap.h"

namespace {

struct Page {
  std::vector<std::string> titles;
};

class SelectTest : public ::testing::Test {
 protected:
  // Entry e of page p (both from 1) continues at 100 * p + e; the batch
  // block holds 7 before anything is chosen.
  void SetUp() override {
    sim::Machine machine;
    machine.batch_name = "C:\\MENU.BAT";
    machine.batch_position = 7;
    exit_trap::boot_core(machine);
    open_batch_context();
    init_page_ring(&page_ring);
    const std::vector<Page> pages = {{{"Editor", "Mail"}}, {{"Puzzle", "editor"}}, {{"\x83\x41"}}};
    for (size_t p = 0; p < pages.size(); ++p) {
      MenuPage* page = append_page(&page_ring);
      init_entry_list(&page->entries);
      set_page_title(page, "", 0);
      for (size_t e = 0; e < pages[p].titles.size(); ++e) {
        const std::string& title = pages[p].titles[e];
        append_entry(&page->entries, title.c_str(), (BatchPosition)(100 * (p + 1) + e + 1),
                     (int16_t)title.size());
      }
      set_page_counts(page, (int16_t)pages[p].titles.size(), 1);
    }
    init_entry_list(&name_list);
  }
  void names(const std::vector<std::string>& list) {
    for (const std::string& name : list) append_entry(&name_list, name.c_str(), 0, 0);
  }
};

TEST(NamesEqual, AsciiLettersInEitherCaseAndEveryOtherByteAsItIs) {
  const struct {
    const char *a, *b;
    bool equal;
  } cases[] = {
      {"Editor", "EDITOR", true},
      {"editor", "Editor", true},
      {"", "", true},
      {"Edit", "Editor", false},          // a prefix is not the name
      {"Editor", "Edit", false},
      {"Editor ", "Editor", false},       // blanks count
      {"\x83\x41", "\x83\x41", true},     // a Shift-JIS pair, byte for byte
      {"\x83\x61", "\x83\x41", true},     // a second byte is folded like any byte
      {"\x82\x60", "\x82\x81", false},    // full-width A and a are different
      {"[", "{", false},                  // only a-z are folded
  };
  for (const auto& c : cases) EXPECT_EQ(names_equal(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST_F(SelectTest, TheFirstNameThatMatchesChoosesItsFirstEntry) {
  const struct {
    std::vector<std::string> names;
    int16_t chosen;
    uint32_t position;
  } cases[] = {
      {{"puzzle"}, 1, 201},
      {{"EDITOR"}, 1, 101},            // the first of two equal titles, page 1
      {{"nothing", "mail"}, 1, 102},   // names are tried in order
      {{"mail", "puzzle"}, 1, 102},    // the first name that matches wins
      {{"\x83\x41"}, 1, 301},
      {{"Puzz", "Editors"}, 0, 7},     // no match: the position stays
      {{}, 0, 7},
  };
  for (const auto& c : cases) {
    SetUp();
    names(c.names);
    EXPECT_EQ(select_by_name(), c.chosen) << testing::PrintToString(c.names);
    EXPECT_EQ(sim::batch_position(), c.position) << testing::PrintToString(c.names);
  }
}

TEST_F(SelectTest, ListsEveryTitlePageByPage) {
  list_titles();
  EXPECT_EQ(sim::stdout_bytes(), "Editor\r\nMail\r\nPuzzle\r\neditor\r\n\x83\x41\r\n");
  EXPECT_EQ(sim::batch_position(), 7u);
}

}  // namespace
