// Cursor movement rules: eight slots bound once to functions of the entry
// number, the current page's entry count and group_length.
#pragma once

#include <stdint.h>

typedef int16_t (*MoveFunction)(int16_t entry);

struct MovementSlots {
  MoveFunction move_row_start;
  MoveFunction move_column_bottom;
  MoveFunction move_down;
  MoveFunction move_row_end;
  MoveFunction move_left;
  MoveFunction move_right;
  MoveFunction move_column_top;
  MoveFunction move_up;
};

extern MovementSlots movement_slots;

void bind_movement_slots(bool horizontal);

int16_t next_entry(int16_t e);
int16_t previous_entry(int16_t e);
int16_t group_end(int16_t e);
int16_t group_start(int16_t e);
int16_t next_group(int16_t e);
int16_t previous_group(int16_t e);
int16_t repeat_right(int16_t e);
int16_t repeat_left(int16_t e);
int16_t repeat_next_group(int16_t e);
int16_t repeat_previous_group(int16_t e);
