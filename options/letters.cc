// The option table and its decoders.
#include "options/letters.h"

#include "base/cutters.h"
#include "base/format.h"
#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "platform/platform.h"

namespace {

bool is_sign_or_digit(uint8_t b) { return is_digit(b) || b == '+' || b == '-'; }

int16_t digit_value(uint8_t b) {
  if (is_digit(b)) return (int16_t)(b - '0');
  uint8_t u = upper_ascii(b);
  if (u >= 'A' && u <= 'F') return (int16_t)(u - 'A' + 10);
  return 99;
}

// Reads digits of base from text; saturates at all 32 bits set and leaves
// the digits that would not fit unread.
const char* read_digits(const char* text, uint16_t base, uint32_t* value) {
  uint32_t v = 0;
  for (;; ++text) {
    int16_t d = digit_value((uint8_t)*text);
    if (d >= (int16_t)base) break;
    if (v > (0xFFFFFFFFu - (uint32_t)d) / base) {
      v = 0xFFFFFFFFu;
      break;
    }
    v = v * base + (uint32_t)d;
  }
  *value = v;
  return text;
}

int16_t positive_number(const char* argument, uint8_t letter, const char* source) {
  int16_t value = read_signed_number(argument, nullptr);
  if (value <= 0) option_error(source, letter, argument);
  return value;
}

uint8_t one_letter(const char* argument, uint8_t letter, const char* source,
                   const char* choices) {
  if (argument[0] != '\0' && argument[1] == '\0') {
    uint8_t u = upper_ascii((uint8_t)argument[0]);
    for (uint8_t i = 0; choices[i] != '\0'; ++i)
      if ((uint8_t)choices[i] == u) return (uint8_t)(i + 1);
  }
  option_error(source, letter, argument);
}

int16_t interrupt_number(const char* argument, uint8_t letter, const char* source) {
  uint16_t value = (uint16_t)read_unsigned_number(argument, nullptr);
  if (value < 1 || value > 255) option_error(source, letter, argument);
  return (int16_t)value;
}

const char* template_copy(const char* argument) {
  char* copy = copy_text(argument);
  cut_to_width(copy, TEMPLATE_LIMIT);
  return copy;
}

}  // namespace

int16_t read_signed_number(const char* text, const char** end) {
  while (is_blank((uint8_t)*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  uint16_t value = 0;
  for (; is_digit((uint8_t)*text); ++text)
    value = (uint16_t)(value * 10u + (uint16_t)(*text - '0'));
  if (end != nullptr) *end = text;
  return (int16_t)(negative ? (uint16_t)(0u - value) : value);
}

uint32_t read_unsigned_number(const char* text, const char** end) {
  while (is_blank((uint8_t)*text)) ++text;
  bool negative = false;
  if (*text == '+') {
    ++text;
  } else if (*text == '-') {
    ++text;
    negative = true;
  }
  uint16_t base = 10;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text += 2;
  } else if (text[0] == '0') {
    base = 8;
  }
  uint32_t value;
  text = read_digits(text, base, &value);
  if (end != nullptr) *end = text;
  return negative ? 0 : value;
}

void decode_pair(int16_t* first, int16_t* second, const char* argument,
                 const char* source_name, uint8_t letter) {
  const char* p = argument;
  if (is_sign_or_digit((uint8_t)*p)) {
    *first = read_signed_number(p, nullptr);
    while (is_sign_or_digit((uint8_t)*p)) ++p;
  }
  if (*p != '\0') {
    ++p;  // the separator, whatever it is
    if (is_sign_or_digit((uint8_t)*p)) {
      *second = read_signed_number(p, nullptr);
      while (is_sign_or_digit((uint8_t)*p)) ++p;
    }
    if (*p != '\0') option_error(source_name, letter, argument);
  }
  if (*first < 1 || *first > 999 || *second < 1 || *second > 999)
    option_error(source_name, letter, argument);
}

char* decode_attribute(const char* argument, uint8_t letter, const char* source_name) {
  char work[WORK_SIZE];
  uint16_t n = 0;
  const char* p = argument;
  // A text longer than the work area (only an environment variable can
  // supply one) is cut there, never inside a pair.
  while (*p != '\0' && n < WORK_SIZE - 1) {
    uint8_t b = (uint8_t)*p;
    if (is_lead_byte(b)) {
      if (!is_second_byte((uint8_t)p[1]) || n + 2 > WORK_SIZE - 1) break;
      work[n++] = p[0];
      work[n++] = p[1];
      p += 2;
      continue;
    }
    if (b != '\\') {
      work[n++] = (char)b;
      ++p;
      continue;
    }
    uint8_t next = (uint8_t)p[1];
    if (is_lead_byte(next)) {
      ++p;
    } else if (next == '\0') {
      break;
    } else if (next == 'e') {
      work[n++] = 0x1B;
      p += 2;
    } else if (next == 's') {
      work[n++] = ' ';
      p += 2;
    } else if (is_digit(next) || next == 'x' || next == 'X') {
      uint32_t value;
      if (is_digit(next)) {
        value = read_unsigned_number(p + 1, &p);
      } else {
        p = read_digits(p + 2, 16, &value);
      }
      if (value > 255) option_error(source_name, letter, argument);
      // A NUL ends the stored text, but the escapes after it are still read
      // and checked.
      work[n++] = (char)value;
    } else {
      work[n++] = (char)next;
      p += 2;
    }
  }
  work[n] = '\0';
  return copy_text(work);
}

char* decode_marker(const char* argument) {
  char* result = (char*)must_alloc((uint16_t)(text_length(argument) + 1));
  char* out = result;
  const char* p = argument;
  while (*p != '\0') {
    uint8_t b = (uint8_t)*p;
    if (is_lead_byte(b)) {
      if (!is_second_byte((uint8_t)p[1])) break;
      *out++ = *p++;
      *out++ = *p++;
    } else if (b == '\\') {
      uint8_t next = (uint8_t)p[1];
      if (is_lead_byte(next)) {
        ++p;
      } else if (next == '\0') {
        break;
      } else {
        *out++ = next == 's' ? ' ' : next == 't' ? '\t' : (char)next;
        p += 2;
      }
    } else {
      *out++ = *p++;
    }
  }
  *out = '\0';
  return result;
}

void option_error(const char* source_name, uint8_t letter, const char* word) {
  if (settings.messages_on)
    print_to(STDERR_HANDLE, "%s: %s option error ( -%c %s )\n", program_name,
             source_name, letter, word);
  exit_program(1);
}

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
  settings.page_no_template = template_copy(a);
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
  settings.cursor_mark_template = template_copy(a);
}
void letter_h(const char* a, uint8_t, const char*) {
  settings.plain_mark_template = template_copy(a);
}
void letter_s(const char* a, uint8_t letter, const char* source) {
  settings.row_step = positive_number(a, letter, source);
}
void letter_c(const char* a, uint8_t letter, const char* source) {
  settings.columns = positive_number(a, letter, source);
}
void letter_upper_c(const char* a, uint8_t letter, const char* source) {
  settings.column_step = positive_number(a, letter, source);
}
void letter_r(const char* a, uint8_t letter, const char* source) {
  settings.rows = positive_number(a, letter, source);
}
void letter_l(const char* a, uint8_t letter, const char* source) {
  settings.title_width = positive_number(a, letter, source);
}
void letter_m(const char* a, uint8_t letter, const char* source) {
  settings.page_title_width = positive_number(a, letter, source);
}
void letter_p(const char* a, uint8_t letter, const char* source) {
  settings.start_page = positive_number(a, letter, source);
}
void letter_a(const char* a, uint8_t letter, const char* source) {
  settings.selector_keys = one_letter(a, letter, source, "NA");
}
void letter_upper_i(const char* a, uint8_t letter, const char* source) {
  settings.key_interrupt = interrupt_number(a, letter, source);
  settings.key_interrupt_only = 1;
}
void letter_i(const char* a, uint8_t letter, const char* source) {
  settings.key_interrupt = interrupt_number(a, letter, source);
}
void letter_x(const char* a, uint8_t, const char*) {
  settings.key_interrupt_ax = (uint16_t)read_unsigned_number(a, nullptr);
}
void letter_z(const char* a, uint8_t letter, const char* source) {
  settings.fill_order = one_letter(a, letter, source, "VH");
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
