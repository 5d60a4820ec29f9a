// The page ring, the entry lists and the current page state.
#include "menu/model.h"

#include <gtest/gtest.h>

#include "base/program.h"
#include "base/settings.h"
#include "tests/exit_trap.h"

namespace {

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exit_trap::boot_core();
    init_page_ring(&ring_);
  }
  MenuPage* page(const char* title) {
    MenuPage* p = append_page(&ring_);
    init_entry_list(&p->entries);
    set_page_title(p, title, 0);
    set_page_counts(p, 0, 0);
    return p;
  }
  MenuPage ring_;
};

TEST_F(ModelTest, RingSteps) {
  EXPECT_EQ(next_page_or_none(&ring_, &ring_), nullptr);
  EXPECT_EQ(next_page(&ring_, &ring_), &ring_);
  MenuPage* a = page("A");
  EXPECT_EQ(next_page(&ring_, a), a);
  EXPECT_EQ(previous_page(&ring_, a), a);
  EXPECT_EQ(next_page_or_none(&ring_, a), nullptr);
  MenuPage* b = page("B");
  MenuPage* c = page("C");
  EXPECT_EQ(next_page_or_none(&ring_, &ring_), a);
  EXPECT_EQ(next_page_or_none(&ring_, a), b);
  EXPECT_EQ(next_page_or_none(&ring_, b), c);
  EXPECT_EQ(next_page_or_none(&ring_, c), nullptr);
  EXPECT_EQ(previous_page(&ring_, a), a);
  EXPECT_EQ(previous_page(&ring_, c), b);
  EXPECT_EQ(next_page(&ring_, c), c);
  drop_page(b);
  EXPECT_EQ(next_page(&ring_, a), c);
  EXPECT_EQ(previous_page(&ring_, c), a);
  drop_page(a);
  drop_page(c);
  EXPECT_EQ(ring_.next, &ring_);
  EXPECT_EQ(ring_.prev, &ring_);
}

TEST_F(ModelTest, EntriesByNumber) {
  MenuPage* p = page("");
  append_entry(&p->entries, "one", 10, 3);
  append_entry(&p->entries, "two", 20, 3);
  EXPECT_STREQ(entry_at(&p->entries, 1)->title, "one");
  EXPECT_EQ(entry_at(&p->entries, 2)->batch_position, 20u);
  char cursor[] = "*", plain[] = " ", address[] = "\x1b[5;20H";
  set_entry_display(entry_at(&p->entries, 2), cursor, plain, address, 5, '2');
  EXPECT_EQ(entry_at(&p->entries, 2)->width, 5);
  EXPECT_EQ(entry_at(&p->entries, 2)->cursor_address, address);
  EXPECT_EQ(exit_trap::run([&] { entry_at(&p->entries, 3); }), 255);
  EXPECT_EQ(sim::stderr_bytes(), "pick: program error\r\n");
}

TEST_F(ModelTest, RowsUsedAndGroupLength) {
  struct Case {
    int16_t fill, columns, rows, entries, rows_used;
  } cases[] = {
      {0, 1, 10, 10, 10}, {0, 4, 10, 10, 3}, {1, 1, 4, 10, 4}, {0, 3, 10, 7, 3},
      {1, 3, 10, 7, 7},   {1, 1, 10, 12, 10}, {2, 3, 10, 7, 3}, {0, 1, 10, 0, 0},
      // Columns so large that entries + columns - 1 passes 16 bits.
      {0, 32767, 32767, 2, 1}, {2, 32767, 1, 32767, 1}, {0, 20000, 10, 32767, 2},
      {0, 2, 32767, 32767, 16384},
  };
  for (auto& c : cases) {
    settings.fill_order = c.fill;
    settings.columns = c.columns;
    settings.rows = c.rows;
    EXPECT_EQ(compute_rows_used(c.entries), c.rows_used) << c.fill << " " << c.columns;
  }
  MenuPage* p = page("");
  set_page_counts(p, 7, 3);
  settings.columns = 4;
  settings.fill_order = 2;
  make_page_current(p);
  EXPECT_EQ(group_length, 4);
  settings.fill_order = 1;
  make_page_current(p);
  EXPECT_EQ(group_length, 3);
  EXPECT_EQ(current_entry_count, 7);
  EXPECT_EQ(current_entries, &p->entries);
}

}  // namespace
