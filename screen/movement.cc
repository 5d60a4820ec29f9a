// Cursor movement rules: plain arithmetic on the entry number, the current
// page's entry count and the group length (a column in the column-wise
// layouts, a row in the H layout). The eight slots are bound once, when the
// menu starts, so no key has to ask which layout is in force.
#include "screen/movement.h"

#include "menu/model.h"

MovementSlots movement_slots;

namespace {

// One table for each kind of layout, in the order of the slots.
const MovementSlots column_wise_slots = {
    repeat_left,      // move_row_start
    group_end,        // move_column_bottom
    next_entry,       // move_down
    repeat_right,     // move_row_end
    previous_group,   // move_left
    next_group,       // move_right
    group_start,      // move_column_top
    previous_entry,   // move_up
};

const MovementSlots horizontal_slots = {
    group_start,            // move_row_start
    repeat_next_group,      // move_column_bottom
    next_group,             // move_down
    group_end,              // move_row_end
    previous_entry,         // move_left
    next_entry,             // move_right
    repeat_previous_group,  // move_column_top
    previous_group,         // move_up
};

// Applies move until it leaves its argument unchanged.
int16_t repeat(MoveFunction move, int16_t e) {
  for (int16_t next = move(e); next != e; next = move(e)) e = next;
  return e;
}

}  // namespace

void bind_movement_slots(bool horizontal) {
  movement_slots = horizontal ? horizontal_slots : column_wise_slots;
}

int16_t next_entry(int16_t e) {
  return e + 1 <= current_entry_count ? (int16_t)(e + 1) : e;
}

int16_t previous_entry(int16_t e) { return e - 1 >= 1 ? (int16_t)(e - 1) : e; }

int16_t group_end(int16_t e) {
  // Compared before narrowing: the end of the last group may pass 32767.
  int32_t end = ((int32_t)((e - 1) / group_length) + 1) * (int32_t)group_length;
  return end > current_entry_count ? current_entry_count : (int16_t)end;
}

int16_t group_start(int16_t e) {
  return (int16_t)((e - 1) / group_length * group_length + 1);
}

int16_t next_group(int16_t e) {
  // Summed in 32 bits: a group of up to 32767 entries must not wrap.
  return (int32_t)e + group_length <= current_entry_count ? (int16_t)(e + group_length) : e;
}

int16_t previous_group(int16_t e) {
  return e - group_length >= 1 ? (int16_t)(e - group_length) : e;
}

int16_t repeat_right(int16_t e) { return repeat(movement_slots.move_right, e); }

int16_t repeat_left(int16_t e) { return repeat(movement_slots.move_left, e); }

int16_t repeat_next_group(int16_t e) { return repeat(next_group, e); }

int16_t repeat_previous_group(int16_t e) { return repeat(previous_group, e); }
