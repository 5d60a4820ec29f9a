// The movement slots for both kinds of layout, on the pages whose edges
// matter: seven entries in groups of three, one entry, one group, and an H
// row longer than the page.
#include "screen/movement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/model.h"

namespace {

struct SlotRow {
  const char* name;
  MoveFunction MovementSlots::*slot;
  std::vector<int16_t> column_wise;  // results for e = 1 .. n
  std::vector<int16_t> horizontal;
};

std::vector<int16_t> results(MoveFunction MovementSlots::*slot, int16_t n) {
  std::vector<int16_t> out;
  for (int16_t e = 1; e <= n; ++e) out.push_back((movement_slots.*slot)(e));
  return out;
}

void set_page(int16_t entries, int16_t group) {
  current_entry_count = entries;
  group_length = group;
}

TEST(MovementSlots, SevenEntriesInGroupsOfThree) {
  const SlotRow rows[] = {
      {"move_row_start", &MovementSlots::move_row_start,
       {1, 2, 3, 1, 2, 3, 1}, {1, 1, 1, 4, 4, 4, 7}},
      {"move_column_bottom", &MovementSlots::move_column_bottom,
       {3, 3, 3, 6, 6, 6, 7}, {7, 5, 6, 7, 5, 6, 7}},
      {"move_down", &MovementSlots::move_down,
       {2, 3, 4, 5, 6, 7, 7}, {4, 5, 6, 7, 5, 6, 7}},
      {"move_row_end", &MovementSlots::move_row_end,
       {7, 5, 6, 7, 5, 6, 7}, {3, 3, 3, 6, 6, 6, 7}},
      {"move_left", &MovementSlots::move_left,
       {1, 2, 3, 1, 2, 3, 4}, {1, 1, 2, 3, 4, 5, 6}},
      {"move_right", &MovementSlots::move_right,
       {4, 5, 6, 7, 5, 6, 7}, {2, 3, 4, 5, 6, 7, 7}},
      {"move_column_top", &MovementSlots::move_column_top,
       {1, 1, 1, 4, 4, 4, 7}, {1, 2, 3, 1, 2, 3, 1}},
      {"move_up", &MovementSlots::move_up,
       {1, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 1, 2, 3, 4}},
  };
  set_page(7, 3);
  for (bool horizontal : {false, true}) {
    bind_movement_slots(horizontal);
    for (const SlotRow& row : rows)
      EXPECT_EQ(results(row.slot, 7), horizontal ? row.horizontal : row.column_wise)
          << row.name << (horizontal ? " (H)" : " (column-wise)");
  }
}

const std::vector<MoveFunction MovementSlots::*> all_slots = {
    &MovementSlots::move_row_start, &MovementSlots::move_column_bottom,
    &MovementSlots::move_down,      &MovementSlots::move_row_end,
    &MovementSlots::move_left,      &MovementSlots::move_right,
    &MovementSlots::move_column_top, &MovementSlots::move_up};

TEST(MovementSlots, OneEntryStaysPut) {
  for (bool horizontal : {false, true}) {
    set_page(1, horizontal ? 4 : 1);
    bind_movement_slots(horizontal);
    for (auto slot : all_slots) EXPECT_EQ((movement_slots.*slot)(1), 1);
  }
}

TEST(MovementSlots, OneGroupKeepsTheCrossMovesInPlace) {
  // Column-wise, 4 entries in one column: left, right, row start and end stay.
  set_page(4, 4);
  bind_movement_slots(false);
  for (auto slot : {&MovementSlots::move_left, &MovementSlots::move_right,
                    &MovementSlots::move_row_start, &MovementSlots::move_row_end})
    EXPECT_EQ(results(slot, 4), (std::vector<int16_t>{1, 2, 3, 4}));
  // H, 3 entries in a row of 5: up, down, column top and bottom stay.
  set_page(3, 5);
  bind_movement_slots(true);
  for (auto slot : {&MovementSlots::move_up, &MovementSlots::move_down,
                    &MovementSlots::move_column_top, &MovementSlots::move_column_bottom})
    EXPECT_EQ(results(slot, 3), (std::vector<int16_t>{1, 2, 3}));
}

TEST(MovementSlots, HorizontalRowLongerThanThePage) {
  set_page(3, 4);  // columns 4, three entries
  bind_movement_slots(true);
  EXPECT_EQ(movement_slots.move_row_end(1), 3);
  EXPECT_EQ(movement_slots.move_down(1), 1);
  EXPECT_EQ(movement_slots.move_row_start(3), 1);
}

TEST(MovementFunctions, GroupsPastSixteenBits) {
  // A last group whose end lies beyond 32767 still ends at the last entry.
  set_page(32767, 30000);
  EXPECT_EQ(group_end(1), 30000);
  EXPECT_EQ(group_end(30001), 32767);
  EXPECT_EQ(group_end(32767), 32767);
  EXPECT_EQ(next_group(30001), 30001);
  EXPECT_EQ(group_start(32767), 30001);
}

TEST(MovementFunctions, ClosedFormsOfTheRepeats) {
  set_page(10, 3);
  for (int16_t e = 1; e <= 10; ++e) {
    EXPECT_EQ(repeat_next_group(e), e + (10 - e) / 3 * 3);
    EXPECT_EQ(repeat_previous_group(e), (e - 1) % 3 + 1);
  }
}

}  // namespace
