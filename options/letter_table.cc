// The option table: every letter, what it does, and so whether it takes an
// argument. getopt's letter text is made from the same rows, so the two
// cannot disagree.
#include "options/letter_table.h"

#include "base/format.h"
#include "base/program.h"
#include "base/settings.h"
#include "options/letters.h"
#include "platform/platform.h"

namespace {

// What a letter does. The kinds before TAKES_NO_ARGUMENT read an argument.
enum LetterKind {
  SET_ATTRIBUTE,       // text: the decoded attribute
  SET_TEMPLATE,        // text: the label template
  SET_MARKER,          // text: the decoded marker
  SET_POSITIVE,        // number: a number above 0
  SET_PAGE_LINE,       // the page line's column and row
  SET_ORIGIN,          // entry 1's column and row
  SET_SELECTOR_KEYS,   // N or A
  SET_FILL_ORDER,      // V or H
  SET_INTERRUPT,       // the key interrupt
  SET_INTERRUPT_ONLY,  // the key interrupt, and keys only through it
  SET_INTERRUPT_AX,    // the key interrupt's AX
  TAKES_NO_ARGUMENT,
  SET_ON = TAKES_NO_ARGUMENT,  // number: 1
  SET_OFF,                     // number: 0
  PRESET_N,
  PRESET_F,
  PRESET_D,
  SHOW_VERSION
};

// One pointer for the setting, whose type the kind gives: a row is 4 bytes
// where a text pointer and a number pointer would make it 6.
struct LetterRow {
  char letter;
  char kind;
  void* setting;  // a const char* of a text kind, an int16_t of a number kind
};

// The option table, in the order of the option letter text.
const LetterRow LETTER_TABLE[] = {
    {'j', SET_ATTRIBUTE, &settings.page_title_attr},
    {'E', SET_ATTRIBUTE, &settings.cursor_title_attr},
    {'e', SET_ATTRIBUTE, &settings.plain_title_attr},
    {'K', SET_ATTRIBUTE, &settings.cursor_mark_attr},
    {'k', SET_ATTRIBUTE, &settings.plain_mark_attr},
    {'g', SET_ATTRIBUTE, &settings.erase_attr},
    {'B', SET_ATTRIBUTE, &settings.screen_init_seq},
    {'b', SET_ATTRIBUTE, &settings.screen_exit_seq},
    {'U', SET_TEMPLATE, &settings.page_no_template},
    {'u', SET_ATTRIBUTE, &settings.page_no_attr},
    {'J', SET_PAGE_LINE, 0},
    {'L', SET_ORIGIN, 0},
    {'P', SET_MARKER, &settings.page_marker},
    {'T', SET_MARKER, &settings.title_marker},
    {'H', SET_TEMPLATE, &settings.cursor_mark_template},
    {'h', SET_TEMPLATE, &settings.plain_mark_template},
    {'s', SET_POSITIVE, &settings.row_step},
    {'c', SET_POSITIVE, &settings.columns},
    {'C', SET_POSITIVE, &settings.column_step},
    {'r', SET_POSITIVE, &settings.rows},
    {'l', SET_POSITIVE, &settings.title_width},
    {'m', SET_POSITIVE, &settings.page_title_width},
    {'p', SET_POSITIVE, &settings.start_page},
    {'a', SET_SELECTOR_KEYS, 0},
    {'I', SET_INTERRUPT_ONLY, 0},
    {'i', SET_INTERRUPT, 0},
    {'x', SET_INTERRUPT_AX, 0},
    {'z', SET_FILL_ORDER, 0},
    {'Q', SET_ON, &settings.always_show_page_no},
    {'G', SET_OFF, &settings.cross_page_moves},
    {'S', SET_OFF, &settings.messages_on},
    {'d', SET_ON, &settings.select_on_key},
    {'N', PRESET_N, 0},
    {'F', PRESET_F, 0},
    {'D', PRESET_D, 0},
    {'X', SET_ON, &settings.escape_disabled},
    {'W', SET_ON, &settings.space_not_select},
    {'o', SET_ON, &settings.jump_to_end},
    {'O', SET_ON, &settings.list_only},
    {'Z', SET_ON, &settings.scan_only},
    {'V', SHOW_VERSION, 0}};
enum { LETTER_COUNT = sizeof LETTER_TABLE / sizeof LETTER_TABLE[0] };

// "j:E:e:...": every letter of the table, a ':' after each that takes an
// argument; filled on first use.
char letter_text[2 * LETTER_COUNT + 1];

}  // namespace

const char* option_letters() {
  if (letter_text[0] == '\0') {
    uint16_t n = 0;
    for (uint16_t i = 0; i < LETTER_COUNT; ++i) {
      letter_text[n++] = LETTER_TABLE[i].letter;
      if (LETTER_TABLE[i].kind < TAKES_NO_ARGUMENT) letter_text[n++] = ':';
    }
    letter_text[n] = '\0';
  }
  return letter_text;
}

bool apply_option(uint8_t letter, const char* argument, const char* source_name) {
  uint16_t i = 0;
  while (i < LETTER_COUNT && (uint8_t)LETTER_TABLE[i].letter != letter) ++i;
  if (i == LETTER_COUNT) return false;
  const LetterRow& row = LETTER_TABLE[i];
  MenuSettings& s = settings;
  const char* a = argument;
  switch (row.kind) {
    case SET_ATTRIBUTE: *(const char**)row.setting = decode_attribute(a, letter, source_name); break;
    case SET_TEMPLATE: *(const char**)row.setting = copy_template(a); break;
    case SET_MARKER: *(const char**)row.setting = decode_marker(a); break;
    case SET_POSITIVE: *(int16_t*)row.setting = decode_positive(a, letter, source_name); break;
    case SET_PAGE_LINE:
      decode_pair(&s.page_no_column, &s.page_no_row, a, source_name, letter);
      rebuild_page_no_goto();
      break;
    case SET_ORIGIN: decode_pair(&s.origin_column, &s.origin_row, a, source_name, letter); break;
    case SET_SELECTOR_KEYS: s.selector_keys = decode_choice(a, letter, source_name, "NA"); break;
    case SET_FILL_ORDER: s.fill_order = decode_choice(a, letter, source_name, "VH"); break;
    case SET_INTERRUPT_ONLY:
      s.key_interrupt = decode_interrupt(a, letter, source_name);
      s.key_interrupt_only = 1;
      break;
    case SET_INTERRUPT: s.key_interrupt = decode_interrupt(a, letter, source_name); break;
    case SET_INTERRUPT_AX: s.key_interrupt_ax = (uint16_t)read_unsigned_number(a, nullptr); break;
    case SET_ON: *(int16_t*)row.setting = 1; break;
    case SET_OFF: *(int16_t*)row.setting = 0; break;
    case PRESET_N: apply_n_preset(); break;
    case PRESET_F: apply_f_preset(); break;
    case PRESET_D: apply_d_preset(); break;
    default:  // SHOW_VERSION
      print_to(STDERR_HANDLE, "%s.exe Version 1.3\n", program_name);
      break;
  }
  return true;
}
