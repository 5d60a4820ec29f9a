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

bool apply_option(uint8_t letter, const char* argument, const char* source_name) {
  MenuSettings& s = settings;
  const char* a = argument;
  switch (letter) {
    case 'j': s.page_title_attr = decode_attribute(a, letter, source_name); break;
    case 'E': s.cursor_title_attr = decode_attribute(a, letter, source_name); break;
    case 'e': s.plain_title_attr = decode_attribute(a, letter, source_name); break;
    case 'K': s.cursor_mark_attr = decode_attribute(a, letter, source_name); break;
    case 'k': s.plain_mark_attr = decode_attribute(a, letter, source_name); break;
    case 'g': s.erase_attr = decode_attribute(a, letter, source_name); break;
    case 'B': s.screen_init_seq = decode_attribute(a, letter, source_name); break;
    case 'b': s.screen_exit_seq = decode_attribute(a, letter, source_name); break;
    case 'U': s.page_no_template = template_copy(a); break;
    case 'u': s.page_no_attr = decode_attribute(a, letter, source_name); break;
    case 'J':
      decode_pair(&s.page_no_column, &s.page_no_row, a, source_name, letter);
      rebuild_page_no_goto();
      break;
    case 'L': decode_pair(&s.origin_column, &s.origin_row, a, source_name, letter); break;
    case 'P': s.page_marker = decode_marker(a); break;
    case 'T': s.title_marker = decode_marker(a); break;
    case 'H': s.cursor_mark_template = template_copy(a); break;
    case 'h': s.plain_mark_template = template_copy(a); break;
    case 's': s.row_step = positive_number(a, letter, source_name); break;
    case 'c': s.columns = positive_number(a, letter, source_name); break;
    case 'C': s.column_step = positive_number(a, letter, source_name); break;
    case 'r': s.rows = positive_number(a, letter, source_name); break;
    case 'l': s.title_width = positive_number(a, letter, source_name); break;
    case 'm': s.page_title_width = positive_number(a, letter, source_name); break;
    case 'p': s.start_page = positive_number(a, letter, source_name); break;
    case 'a': s.selector_keys = one_letter(a, letter, source_name, "NA"); break;
    case 'I':
      s.key_interrupt = interrupt_number(a, letter, source_name);
      s.key_interrupt_only = 1;
      break;
    case 'i': s.key_interrupt = interrupt_number(a, letter, source_name); break;
    case 'x': s.key_interrupt_ax = (uint16_t)read_unsigned_number(a, nullptr); break;
    case 'z': s.fill_order = one_letter(a, letter, source_name, "VH"); break;
    case 'Q': s.always_show_page_no = 1; break;
    case 'G': s.cross_page_moves = 0; break;
    case 'S': s.messages_on = 0; break;
    case 'd': s.select_on_key = 1; break;
    case 'N': apply_n_preset(); break;
    case 'F': apply_f_preset(); break;
    case 'D': apply_d_preset(); break;
    case 'X': s.escape_disabled = 1; break;
    case 'W': s.space_not_select = 1; break;
    case 'o': s.jump_to_end = 1; break;
    case 'O': s.list_only = 1; break;
    case 'Z': s.scan_only = 1; break;
    case 'V': print_to(STDERR_HANDLE, "%s.exe Version 1.3\n", program_name); break;
    default: return false;
  }
  return true;
}
