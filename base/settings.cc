// The settings record, its defaults and the presets.
#include "base/settings.h"

#include "base/format.h"

MenuSettings settings;

namespace {

// Texts used more than once, stored once (the compiler keeps a copy of
// every literal).
const char NOTHING[] = "";
const char RESET[] = "\x1b[m";
const char WHITE_BACKGROUND[] = "\x1b[47m";

// The defaults, field by field in the record's order (one copy is smaller
// on the 8086 than a store per field).
const MenuSettings DEFAULTS = {
    NOTHING,           // page_marker
    "REM ",            // title_marker
    "",                // page_no_goto, made from the next two
    76,                // page_no_column
    1,                 // page_no_row
    "(%d)",            // page_no_template
    NOTHING,           // page_no_attr
    NOTHING,           // page_title_attr
    NOTHING,           // cursor_mark_template
    NOTHING,           // plain_mark_template
    NOTHING,           // cursor_mark_attr
    NOTHING,           // plain_mark_attr
    WHITE_BACKGROUND,  // cursor_title_attr
    RESET,             // plain_title_attr
    RESET,             // erase_attr
    NOTHING,           // screen_init_seq
    RESET,             // screen_exit_seq
    0,                 // always_show_page_no
    1,                 // cross_page_moves
    20,                // origin_column
    5,                 // origin_row
    2,                 // row_step
    1,                 // columns
    25,                // column_step
    FILL_DEFAULT,      // fill_order
    10,                // rows
    256,               // title_width
    20,                // page_title_width
    1,                 // start_page
    SELECTOR_NONE,     // selector_keys
    0,                 // select_on_key
    0,                 // key_interrupt
    0,                 // key_interrupt_ax
    0,                 // key_interrupt_only
    0,                 // space_not_select
    0,                 // escape_disabled
    0,                 // list_only
    0,                 // jump_to_end
    0,                 // scan_only
    1,                 // messages_on
};

}  // namespace

void init_settings() {
  settings = DEFAULTS;
  rebuild_page_no_goto();
}

void apply_d_preset() {
  MenuSettings& s = settings;
  s.page_marker = "\x81\x9c\x81\x9c";  // ●●
  s.page_title_attr = RESET;
  s.title_marker = "\x81\x9c";  // ●
  s.page_no_template = NOTHING;
  s.page_no_attr = RESET;
  s.cursor_mark_template = "\x81\x9c ";  // "● "
  s.plain_mark_template = "\x81\x9f ";   // "◆ "
  s.cursor_mark_attr = "\x1b[33m";
  s.plain_mark_attr = "\x1b[36m";
  s.cursor_title_attr = WHITE_BACKGROUND;
  s.plain_title_attr = "\x1b[37m";
  s.erase_attr = RESET;
  s.page_no_column = 61;
  s.page_no_row = 1;
  rebuild_page_no_goto();
}

void apply_n_preset() {
  settings.screen_init_seq = "\x1b[>5h\x1b[>1h";
  settings.screen_exit_seq = "\x1b[m\x1b[>5l\x1b[>1l";
}

void apply_f_preset() {
  settings.screen_init_seq = "\x1b[1v";
  settings.screen_exit_seq = "\x1b[m\x1b[0v";
}

void rebuild_page_no_goto() {
  format_text(settings.page_no_goto, sizeof settings.page_no_goto, "\x1b[%ld;%ldH",
              (int32_t)settings.page_no_row, (int32_t)settings.page_no_column);
}
