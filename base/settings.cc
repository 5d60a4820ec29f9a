// The settings record, its defaults and the presets.
#include "base/settings.h"

#include "base/format.h"

MenuSettings settings;

void init_settings() {
  MenuSettings& s = settings;
  s.page_marker = "";
  s.title_marker = "REM ";
  s.page_no_column = 76;
  s.page_no_row = 1;
  rebuild_page_no_goto();
  s.page_no_template = "(%d)";
  s.page_no_attr = "";
  s.page_title_attr = "";
  s.cursor_mark_template = "";
  s.plain_mark_template = "";
  s.cursor_mark_attr = "";
  s.plain_mark_attr = "";
  s.cursor_title_attr = "\x1b[47m";
  s.plain_title_attr = "\x1b[m";
  s.erase_attr = "\x1b[m";
  s.screen_init_seq = "";
  s.screen_exit_seq = "\x1b[m";
  s.always_show_page_no = 0;
  s.page_count = 0;
  s.cross_page_moves = 1;
  s.origin_column = 20;
  s.origin_row = 5;
  s.row_step = 2;
  s.columns = 1;
  s.column_step = 25;
  s.fill_order = FILL_DEFAULT;
  s.rows = 10;
  s.title_width = 256;
  s.page_title_width = 20;
  s.start_page = 1;
  s.selector_keys = SELECTOR_NONE;
  s.select_on_key = 0;
  s.key_interrupt = 0;
  s.key_interrupt_ax = 0;
  s.key_interrupt_only = 0;
  s.space_not_select = 0;
  s.escape_disabled = 0;
  s.list_only = 0;
  s.jump_to_end = 0;
  s.scan_only = 0;
  s.messages_on = 1;
}

void apply_d_preset() {
  MenuSettings& s = settings;
  s.page_marker = "\x81\x9c\x81\x9c";  // ●●
  s.page_title_attr = "\x1b[m";
  s.title_marker = "\x81\x9c";  // ●
  s.page_no_template = "";
  s.page_no_attr = "\x1b[m";
  s.cursor_mark_template = "\x81\x9c ";  // "● "
  s.plain_mark_template = "\x81\x9f ";   // "◆ "
  s.cursor_mark_attr = "\x1b[33m";
  s.plain_mark_attr = "\x1b[36m";
  s.cursor_title_attr = "\x1b[47m";
  s.plain_title_attr = "\x1b[37m";
  s.erase_attr = "\x1b[m";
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
  format_text(settings.page_no_goto, sizeof settings.page_no_goto,
              "\x1b[%d;%dH", settings.page_no_row, settings.page_no_column);
}
