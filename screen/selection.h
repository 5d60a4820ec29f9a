// The interactive menu: the selection loop and its key table.
#pragma once

#include <stdint.h>

#include "menu/model.h"

// Runs the menu; returns the chosen entry number on the page current at the
// end, or 0 when cancelled.
int16_t selection_loop();

// The number of the next entry bearing the selector key code, or 0.
int16_t find_by_selector_key(MenuEntry* under_cursor, int16_t code,
                             int16_t cursor);

typedef MenuPage* (*PageStep)(MenuPage* sentinel, MenuPage* page);

// Moves to step's page when there is one: erases, makes it current, draws,
// and sets cursor and drawn to 1. True when the page changed.
bool change_page(PageStep step, int16_t& cursor, int16_t& drawn);
