// The option table and its decoders.
#include "run/letters.h"

#include "menu/cutters.h"
#include "platform/platform.h"
#include "run/format.h"
#include "run/limits.h"
#include "run/options.h"
#include "run/program.h"
#include "run/settings.h"
#include "run/text.h"

const char OPTION_LETTERS[] =
    "j:E:e:K:k:g:B:b:U:u:J:L:P:T:H:h:s:c:C:r:l:m:p:a:I:i:x:z:QGSdNFDXWoOZV";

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
    // v * base + d in 16-bit halves: it fits when the high half does. No
    // 32-bit division, which a 16-bit processor does not have.
    uint32_t low = (uint32_t)(uint16_t)v * base + (uint32_t)d;
    uint32_t high = (v >> 16) * base + (low >> 16);
    if (high > 0xFFFFu) {
      v = 0xFFFFFFFFu;
      break;
    }
    v = high << 16 | (uint16_t)low;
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

namespace {

// The letters that each set one setting: to a decoded attribute, to their
// positive number, or to a fixed value.
struct TextLetter {
  char letter;
  const char** field;
};
const TextLetter ATTRIBUTE_LETTERS[] = {
    {'j', &settings.page_title_attr}, {'E', &settings.cursor_title_attr},
    {'e', &settings.plain_title_attr}, {'K', &settings.cursor_mark_attr},
    {'k', &settings.plain_mark_attr},  {'g', &settings.erase_attr},
    {'B', &settings.screen_init_seq},  {'b', &settings.screen_exit_seq},
    {'u', &settings.page_no_attr}};

// The value stored is the letter's argument, a positive number.
const int16_t FROM_ARGUMENT = -1;
struct NumberLetter {
  char letter;
  int16_t* field;
  int16_t value;  // the value to store, or FROM_ARGUMENT
};
const NumberLetter NUMBER_LETTERS[] = {
    {'s', &settings.row_step, FROM_ARGUMENT},
    {'c', &settings.columns, FROM_ARGUMENT},
    {'C', &settings.column_step, FROM_ARGUMENT},
    {'r', &settings.rows, FROM_ARGUMENT},
    {'l', &settings.title_width, FROM_ARGUMENT},
    {'m', &settings.page_title_width, FROM_ARGUMENT},
    {'p', &settings.start_page, FROM_ARGUMENT},
    {'Q', &settings.always_show_page_no, 1},
    {'G', &settings.cross_page_moves, 0},
    {'S', &settings.messages_on, 0},
    {'d', &settings.select_on_key, 1},
    {'X', &settings.escape_disabled, 1},
    {'W', &settings.space_not_select, 1},
    {'o', &settings.jump_to_end, 1},
    {'O', &settings.list_only, 1},
    {'Z', &settings.scan_only, 1}};

}  // namespace

bool apply_option(uint8_t letter, const char* argument, const char* source_name) {
  MenuSettings& s = settings;
  const char* a = argument;
  for (uint16_t i = 0; i < sizeof ATTRIBUTE_LETTERS / sizeof ATTRIBUTE_LETTERS[0]; ++i) {
    if ((uint8_t)ATTRIBUTE_LETTERS[i].letter != letter) continue;
    *ATTRIBUTE_LETTERS[i].field = decode_attribute(a, letter, source_name);
    return true;
  }
  for (uint16_t i = 0; i < sizeof NUMBER_LETTERS / sizeof NUMBER_LETTERS[0]; ++i) {
    const NumberLetter& n = NUMBER_LETTERS[i];
    if ((uint8_t)n.letter != letter) continue;
    *n.field = n.value == FROM_ARGUMENT ? positive_number(a, letter, source_name) : n.value;
    return true;
  }
  switch (letter) {
    case 'U': s.page_no_template = template_copy(a); break;
    case 'J':
      decode_pair(&s.page_no_column, &s.page_no_row, a, source_name, letter);
      rebuild_page_no_goto();
      break;
    case 'L': decode_pair(&s.origin_column, &s.origin_row, a, source_name, letter); break;
    case 'P': s.page_marker = decode_marker(a); break;
    case 'T': s.title_marker = decode_marker(a); break;
    case 'H': s.cursor_mark_template = template_copy(a); break;
    case 'h': s.plain_mark_template = template_copy(a); break;
    case 'a': s.selector_keys = one_letter(a, letter, source_name, "NA"); break;
    case 'I':
      s.key_interrupt = interrupt_number(a, letter, source_name);
      s.key_interrupt_only = 1;
      break;
    case 'i': s.key_interrupt = interrupt_number(a, letter, source_name); break;
    case 'x': s.key_interrupt_ax = (uint16_t)read_unsigned_number(a, nullptr); break;
    case 'z': s.fill_order = one_letter(a, letter, source_name, "VH"); break;
    case 'N': apply_n_preset(); break;
    case 'F': apply_f_preset(); break;
    case 'D': apply_d_preset(); break;
    case 'V': print_to(STDERR_HANDLE, "%s.exe Version 1.3\n", program_name); break;
    default: return false;
  }
  return true;
}
