// Label templates: the page-number label and the entry marks are built from
// short texts with %-directives that insert one number, in decimal or as a
// letter, in one-byte or full-width Shift-JIS characters.
//
// An expansion is built in a work buffer of 255 bytes and a NUL. It grows by
// whole pieces: a byte, a double-byte character, or all that one directive
// writes. The first piece that does not fit ends the expansion, so a long
// result is cut between characters and between directives, never inside a
// double-byte or full-width character and never inside one directive's text.
#include "screen/template.h"

#include "base/limits.h"
#include "base/program.h"
#include "base/text.h"

namespace {

const uint16_t EXPANSION_LIMIT = WORK_SIZE - 1;  // bytes of an expansion before its NUL
const uint16_t FIELD_SIZE = 10;  // one formatted field: width 9 or "-32768"

// The expansion as it grows.
struct Expansion {
  char text[WORK_SIZE];
  uint16_t length;

  // Appends n bytes when all of them fit; false (nothing written) otherwise.
  bool append(const char* bytes, uint16_t n);
};

bool Expansion::append(const char* bytes, uint16_t n) {
  if (n > EXPANSION_LIMIT - length) return false;
  copy_bytes(text + length, bytes, n);
  length = (uint16_t)(length + n);
  return true;
}

// A directive's flags: '+', '-' or none, the '0', and the width (0 to 9).
struct Directive {
  char sign_flag;
  bool zero_pad;
  uint16_t width;
};

// Pads body (body_length bytes) as printf does with the directive's flags;
// the sign of a number (sign_length bytes at the front of body) stays in
// front of '0' padding. Returns the length written to field.
uint16_t pad_field(char* field, const Directive& d, const char* body,
                   uint16_t body_length, uint16_t sign_length) {
  uint16_t fill = d.width > body_length ? (uint16_t)(d.width - body_length) : 0;
  // '-' puts the fill after the body as blanks ('0' has no effect then);
  // '0' puts it between the sign and the digits as zeros; otherwise it
  // goes in front as blanks.
  uint16_t at = 0;  // where the fill goes into the body
  char pad = ' ';
  if (d.sign_flag == '-') {
    at = body_length;
  } else if (d.zero_pad) {
    at = sign_length;
    pad = '0';
  }
  copy_bytes(field, body, at);
  for (uint16_t i = 0; i < fill; ++i) field[at + i] = pad;
  copy_bytes(field + at + fill, body + at, (uint16_t)(body_length - at));
  uint16_t n = (uint16_t)(body_length + fill);
  field[n] = '\0';
  return n;
}

// The value in decimal, like printf's "%d" with the directive's flags.
uint16_t format_decimal(char* field, const Directive& d, int16_t value) {
  char body[8];
  uint16_t n = 0;
  // The magnitude fits 16 unsigned bits, -32768 included.
  uint16_t v = (uint16_t)value;
  if (value < 0) {
    body[n++] = '-';
    v = (uint16_t)(0u - v);
  } else if (d.sign_flag == '+') {
    body[n++] = '+';
  }
  uint16_t sign_length = n;
  char digits[6];
  uint16_t count = 0;
  do {
    digits[count++] = (char)('0' + v % 10u);
    v = (uint16_t)(v / 10u);
  } while (v != 0);
  while (count > 0) body[n++] = digits[--count];
  return pad_field(field, d, body, n, sign_length);
}

// One letter code, like printf's "%c"; '+' has no effect on it.
inline uint16_t format_letter(char* field, const Directive& d, uint8_t code) {
  char body = (char)code;
  return pad_field(field, d, &body, 1, 0);
}

}  // namespace

char* to_full_width(char* destination, const char* source) {
  char* out = destination;
  for (const char* p = source; *p != '\0'; ++p) {
    uint8_t b = (uint8_t)*p;
    if (is_digit(b) || (b >= 'A' && b <= 'Z')) {
      *out++ = (char)0x82;
      *out++ = (char)(b + 0x1F);
    } else if (b >= 'a' && b <= 'z') {
      *out++ = (char)0x82;
      *out++ = (char)(b + 0x20);
    } else if (b == ' ') {
      *out++ = (char)0x81;
      *out++ = (char)0x40;
    } else {
      *out++ = (char)b;
    }
  }
  *out = '\0';
  return out;
}

char* expand_template(const char* template_text, int16_t value) {
  Expansion x;
  x.length = 0;
  const uint8_t* p = (const uint8_t*)template_text;
  // Each step appends one piece (n bytes) and takes step bytes of the
  // template; a piece that does not fit ends the expansion.
  while (*p != '\0') {
    uint8_t b = *p;
    const char* piece = (const char*)p;
    uint16_t n = 1;
    uint16_t step = 1;
    bool last = false;  // the piece ends the expansion
    char escaped;
    char field[FIELD_SIZE];
    char wide[2 * FIELD_SIZE];
    if (is_lead_byte(b)) {
      // A lead byte without its second byte ends the expansion.
      if (!is_second_byte(p[1])) break;
      n = step = 2;
    } else if (b == '\\') {
      uint8_t next = p[1];
      if (is_lead_byte(next)) {
        ++p;  // the backslash goes; the pair is taken as it stands
        continue;
      }
      if (next == '\0' || next == '0') break;
      escaped = next == 's' ? ' ' : (char)next;
      piece = &escaped;
      step = 2;
    } else if (b == '%') {
      const uint8_t* q = p + 1;
      if (*q == '%') {
        piece = (const char*)q;
        step = 2;
      } else {
        Directive d = {0, false, 0};
        if (*q == '+' || *q == '-') d.sign_flag = (char)*q++;
        if (*q == '0') {
          d.zero_pad = true;
          ++q;
        }
        if (is_digit(*q)) d.width = (uint16_t)(*q++ - '0');
        uint8_t conversion = *q;
        if (conversion == '\0') break;  // an incomplete directive is dropped
        step = (uint16_t)(q + 1 - p);
        bool full_width = false;  // 'D', 'z' and 'Z' give full-width characters
        switch (conversion) {
          case 'D':
            full_width = true;
            // fall through
          case 'd':
            n = format_decimal(field, d, value);
            piece = field;
            break;
          case 'z':
          case 'Z':
            full_width = true;
            // fall through
          case 'a':
          case 'A': {
            uint8_t base = (conversion == 'a' || conversion == 'z') ? 96 : 64;
            uint8_t code = (uint8_t)(value + base);
            n = format_letter(field, d, code);
            // A letter code of 0 ends the text where it stands, as it would
            // in a C string.
            if (code == 0) {
              n = text_length(field);
              last = true;
            }
            piece = field;
            break;
          }
          default:
            // Not a conversion: the directive's own text stands. A lead
            // byte in the conversion place is left for the pair rule, so
            // that its second byte is never read as a byte of its own.
            if (is_lead_byte(conversion)) --step;
            n = step;
            break;
        }
        if (full_width) {
          field[n] = '\0';
          n = (uint16_t)(to_full_width(wide, field) - wide);
          piece = wide;
        }
      }
    }
    if (!x.append(piece, n) || last) break;
    p += step;
  }
  return copy_lasting(x.text, x.length);
}
