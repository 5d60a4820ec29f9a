// The option table: every letter, whether it takes an argument, and what it
// does with it. getopt's letter text is made from the same rows, so the two
// cannot disagree.
#include "options/letter_table.h"

#include "base/format.h"
#include "base/program.h"
#include "base/settings.h"
#include "options/letters.h"
#include "platform/platform.h"

namespace {

// What each letter does with its argument a (null for letters without one).
void letter_j(const char* a, uint8_t letter, const char* source) {
  settings.page_title_attr = decode_attribute(a, letter, source);
}
void letter_upper_e(const char* a, uint8_t letter, const char* source) {
  settings.cursor_title_attr = decode_attribute(a, letter, source);
}
void letter_e(const char* a, uint8_t letter, const char* source) {
  settings.plain_title_attr = decode_attribute(a, letter, source);
}
void letter_upper_k(const char* a, uint8_t letter, const char* source) {
  settings.cursor_mark_attr = decode_attribute(a, letter, source);
}
void letter_k(const char* a, uint8_t letter, const char* source) {
  settings.plain_mark_attr = decode_attribute(a, letter, source);
}
void letter_g(const char* a, uint8_t letter, const char* source) {
  settings.erase_attr = decode_attribute(a, letter, source);
}
void letter_upper_b(const char* a, uint8_t letter, const char* source) {
  settings.screen_init_seq = decode_attribute(a, letter, source);
}
void letter_b(const char* a, uint8_t letter, const char* source) {
  settings.screen_exit_seq = decode_attribute(a, letter, source);
}
void letter_upper_u(const char* a, uint8_t, const char*) {
  settings.page_no_template = copy_template(a);
}
void letter_u(const char* a, uint8_t letter, const char* source) {
  settings.page_no_attr = decode_attribute(a, letter, source);
}
void letter_upper_j(const char* a, uint8_t letter, const char* source) {
  MenuSettings& s = settings;
  decode_pair(&s.page_no_column, &s.page_no_row, a, source, letter);
  rebuild_page_no_goto();
}
void letter_upper_l(const char* a, uint8_t letter, const char* source) {
  MenuSettings& s = settings;
  decode_pair(&s.origin_column, &s.origin_row, a, source, letter);
}
void letter_upper_p(const char* a, uint8_t, const char*) {
  settings.page_marker = decode_marker(a);
}
void letter_upper_t(const char* a, uint8_t, const char*) {
  settings.title_marker = decode_marker(a);
}
void letter_upper_h(const char* a, uint8_t, const char*) {
  settings.cursor_mark_template = copy_template(a);
}
void letter_h(const char* a, uint8_t, const char*) {
  settings.plain_mark_template = copy_template(a);
}
void letter_s(const char* a, uint8_t letter, const char* source) {
  settings.row_step = decode_positive(a, letter, source);
}
void letter_c(const char* a, uint8_t letter, const char* source) {
  settings.columns = decode_positive(a, letter, source);
}
void letter_upper_c(const char* a, uint8_t letter, const char* source) {
  settings.column_step = decode_positive(a, letter, source);
}
void letter_r(const char* a, uint8_t letter, const char* source) {
  settings.rows = decode_positive(a, letter, source);
}
void letter_l(const char* a, uint8_t letter, const char* source) {
  settings.title_width = decode_positive(a, letter, source);
}
void letter_m(const char* a, uint8_t letter, const char* source) {
  settings.page_title_width = decode_positive(a, letter, source);
}
void letter_p(const char* a, uint8_t letter, const char* source) {
  settings.start_page = decode_positive(a, letter, source);
}
void letter_a(const char* a, uint8_t letter, const char* source) {
  settings.selector_keys = decode_choice(a, letter, source, "NA");
}
void letter_upper_i(const char* a, uint8_t letter, const char* source) {
  settings.key_interrupt = decode_interrupt(a, letter, source);
  settings.key_interrupt_only = 1;
}
void letter_i(const char* a, uint8_t letter, const char* source) {
  settings.key_interrupt = decode_interrupt(a, letter, source);
}
void letter_x(const char* a, uint8_t, const char*) {
  settings.key_interrupt_ax = (uint16_t)read_unsigned_number(a, nullptr);
}
void letter_z(const char* a, uint8_t letter, const char* source) {
  settings.fill_order = decode_choice(a, letter, source, "VH");
}
void letter_upper_q(const char*, uint8_t, const char*) { settings.always_show_page_no = 1; }
void letter_upper_g(const char*, uint8_t, const char*) { settings.cross_page_moves = 0; }
void letter_upper_s(const char*, uint8_t, const char*) { settings.messages_on = 0; }
void letter_d(const char*, uint8_t, const char*) { settings.select_on_key = 1; }
void letter_upper_n(const char*, uint8_t, const char*) { apply_n_preset(); }
void letter_upper_f(const char*, uint8_t, const char*) { apply_f_preset(); }
void letter_upper_d(const char*, uint8_t, const char*) { apply_d_preset(); }
void letter_upper_x(const char*, uint8_t, const char*) { settings.escape_disabled = 1; }
void letter_upper_w(const char*, uint8_t, const char*) { settings.space_not_select = 1; }
void letter_o(const char*, uint8_t, const char*) { settings.jump_to_end = 1; }
void letter_upper_o(const char*, uint8_t, const char*) { settings.list_only = 1; }
void letter_upper_z(const char*, uint8_t, const char*) { settings.scan_only = 1; }
void letter_upper_v(const char*, uint8_t, const char*) {
  print_to(STDERR_HANDLE, "%s.exe Version 1.3\n", program_name);
}

struct LetterRow {
  uint8_t letter;
  bool takes_argument;
  void (*apply)(const char* argument, uint8_t letter, const char* source);
};

// The option table, in the order of the option letter text.
const LetterRow LETTER_TABLE[] = {
    {'j', true, letter_j},
    {'E', true, letter_upper_e},
    {'e', true, letter_e},
    {'K', true, letter_upper_k},
    {'k', true, letter_k},
    {'g', true, letter_g},
    {'B', true, letter_upper_b},
    {'b', true, letter_b},
    {'U', true, letter_upper_u},
    {'u', true, letter_u},
    {'J', true, letter_upper_j},
    {'L', true, letter_upper_l},
    {'P', true, letter_upper_p},
    {'T', true, letter_upper_t},
    {'H', true, letter_upper_h},
    {'h', true, letter_h},
    {'s', true, letter_s},
    {'c', true, letter_c},
    {'C', true, letter_upper_c},
    {'r', true, letter_r},
    {'l', true, letter_l},
    {'m', true, letter_m},
    {'p', true, letter_p},
    {'a', true, letter_a},
    {'I', true, letter_upper_i},
    {'i', true, letter_i},
    {'x', true, letter_x},
    {'z', true, letter_z},
    {'Q', false, letter_upper_q},
    {'G', false, letter_upper_g},
    {'S', false, letter_upper_s},
    {'d', false, letter_d},
    {'N', false, letter_upper_n},
    {'F', false, letter_upper_f},
    {'D', false, letter_upper_d},
    {'X', false, letter_upper_x},
    {'W', false, letter_upper_w},
    {'o', false, letter_o},
    {'O', false, letter_upper_o},
    {'Z', false, letter_upper_z},
    {'V', false, letter_upper_v}
};
enum { LETTER_COUNT = sizeof LETTER_TABLE / sizeof LETTER_TABLE[0] };

// "j:E:e:...": every letter of the table, a ':' after each that takes an
// argument; filled on first use.
char letter_text[2 * LETTER_COUNT + 1];

}  // namespace

const char* option_letters() {
  if (letter_text[0] == '\0') {
    uint16_t n = 0;
    for (uint16_t i = 0; i < LETTER_COUNT; ++i) {
      letter_text[n++] = (char)LETTER_TABLE[i].letter;
      if (LETTER_TABLE[i].takes_argument) letter_text[n++] = ':';
    }
    letter_text[n] = '\0';
  }
  return letter_text;
}

bool apply_option(uint8_t letter, const char* argument, const char* source_name) {
  for (uint16_t i = 0; i < LETTER_COUNT; ++i) {
    if (LETTER_TABLE[i].letter == letter) {
      LETTER_TABLE[i].apply(argument, letter, source_name);
      return true;
    }
  }
  return false;
}
