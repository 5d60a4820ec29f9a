// The option letters' decoders and the option error.
#include "options/letters.h"

#include "base/cutters.h"
#include "base/format.h"
#include "base/limits.h"
#include "base/program.h"
#include "base/settings.h"
#include "base/text.h"
#include "platform/platform.h"

namespace {

inline bool is_sign_or_digit(uint8_t b) { return is_digit(b) || b == '+' || b == '-'; }

inline int16_t digit_value(uint8_t b) {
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

// One number of a pair, stored when text starts with a sign or a digit;
// returns the text after its signs and digits.
const char* read_pair_part(const char* text, int16_t* value) {
  if (is_sign_or_digit((uint8_t)*text)) {
    *value = read_signed_number(text, nullptr);
    while (is_sign_or_digit((uint8_t)*text)) ++text;
  }
  return text;
}

}  // namespace

int16_t decode_positive(const char* argument, uint8_t letter, const char* source) {
  int16_t value = read_signed_number(argument, nullptr);
  if (value <= 0) option_error(source, letter, argument);
  return value;
}

uint8_t decode_choice(const char* argument, uint8_t letter, const char* source,
                      const char* choices) {
  if (argument[0] != '\0' && argument[1] == '\0') {
    uint8_t u = upper_ascii((uint8_t)argument[0]);
    for (uint8_t i = 0; choices[i] != '\0'; ++i)
      if ((uint8_t)choices[i] == u) return (uint8_t)(i + 1);
  }
  option_error(source, letter, argument);
}

int16_t decode_interrupt(const char* argument, uint8_t letter, const char* source) {
  uint16_t value = (uint16_t)read_unsigned_number(argument, nullptr);
  if (value < 1 || value > 255) option_error(source, letter, argument);
  return (int16_t)value;
}

const char* copy_template(const char* argument) {
  char* copy = copy_text(argument);
  cut_to_width(copy, TEMPLATE_LIMIT);
  return copy;
}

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
  const char* p = read_pair_part(argument, first);
  if (*p != '\0') {
    // The separator after the first number, whatever it is, is passed over.
    p = read_pair_part(p + 1, second);
    if (*p != '\0') option_error(source_name, letter, argument);
  }
  if (*first < 1 || *first > 999 || *second < 1 || *second > 999)
    option_error(source_name, letter, argument);
}

char* decode_attribute(const char* argument, uint8_t letter, const char* source_name) {
  char work[WORK_SIZE];
  char* out = work;
  char* const last = work + WORK_SIZE - 1;  // the NUL's place
  const char* p = argument;
  // A text longer than the work area (only an environment variable can
  // supply one) is cut there, never inside a pair.
  while (*p != '\0' && out < last) {
    uint8_t b = (uint8_t)*p;
    if (is_lead_byte(b)) {
      if (!is_second_byte((uint8_t)p[1]) || out + 2 > last) break;
      *out++ = p[0];
      *out++ = p[1];
      p += 2;
      continue;
    }
    if (b != '\\') {
      *out++ = (char)b;
      ++p;
      continue;
    }
    uint8_t next = (uint8_t)p[1];
    if (is_lead_byte(next)) {
      ++p;
    } else if (next == '\0') {
      break;
    } else if (next == 'e') {
      *out++ = 0x1B;
      p += 2;
    } else if (next == 's') {
      *out++ = ' ';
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
      *out++ = (char)value;
    } else {
      *out++ = (char)next;
      p += 2;
    }
  }
  *out = '\0';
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
