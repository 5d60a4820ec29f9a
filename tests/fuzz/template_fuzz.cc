// Fuzz target: label template expansion. The template is built here from
// pieces, each with the output that the expansion rules give it (printf
// itself judges the decimal forms); the expansion must be those outputs in
// order, stopping before the first piece that would pass 255 bytes, or at
// a piece that ends the text. A second kind of input is any text at all,
// whose expansion must stay within 255 bytes.
//
// Input: the value (two bytes, little-endian, any 16-bit number), a byte
// that chooses the kind, then the pieces or the text.
#include <stdio.h>
#include <string.h>

#include <string>

#include "base/settings.h"
#include "platform/sim/sim.h"
#include "screen/template.h"
#include "tests/fuzz/support.h"

namespace {

const int MAX_EXPANSION = 255;

std::string full_width(const std::string& s) {
  std::string out;
  for (char c : s) {
    uint8_t b = (uint8_t)c;
    if (b >= '0' && b <= '9') {
      out += '\x82';
      out += (char)(b + 0x1F);
    } else if (b >= 'A' && b <= 'Z') {
      out += '\x82';
      out += (char)(b + 0x1F);
    } else if (b >= 'a' && b <= 'z') {
      out += '\x82';
      out += (char)(b + 0x20);
    } else if (b == ' ') {
      out += "\x81\x40";
    } else {
      out += c;
    }
  }
  return out;
}

// A byte of a class, chosen by the input.
uint8_t lead_byte(uint8_t k) { return k % 2 ? (uint8_t)(0x81 + k % 31) : (uint8_t)(0xE0 + k % 29); }
uint8_t second_byte(uint8_t k) { return k % 2 ? (uint8_t)(0x40 + k % 63) : (uint8_t)(0x80 + k % 125); }
// Neither NUL, '%', '\\' nor a lead byte.
uint8_t plain_byte(uint8_t k) {
  uint8_t b = (uint8_t)(1 + k % 0x80);
  return (b == '%' || b == '\\') ? (uint8_t)'x' : b;
}

struct Flags {
  std::string text;  // as written: sign, "0", width digit
  char sign = 0;
  bool zero = false;
  int width = 0;
};

Flags read_flags(fuzz::Input& in) {
  Flags f;
  uint8_t k = in.byte();
  if (k % 3 == 1) f.sign = '+';
  if (k % 3 == 2) f.sign = '-';
  f.zero = (k / 3) % 2 != 0;
  bool has_width = (k / 6) % 2 != 0;
  if (has_width) f.width = in.byte() % 10;
  if (f.sign) f.text += f.sign;
  if (f.zero) f.text += '0';
  // Without the '0' flag a width digit 0 would be read as that flag; it
  // pads nothing either way.
  if (has_width && (f.zero || f.width != 0)) f.text += (char)('0' + f.width);
  return f;
}

// printf's "%c" with the flags, for the letter codes.
std::string letter_field(const Flags& f, char code) {
  std::string fill(f.width > 1 ? f.width - 1 : 0, ' ');
  if (f.sign == '-') return std::string(1, code) + fill;
  if (f.zero) fill.assign(fill.size(), '0');
  return fill + code;
}

struct Expected {
  std::string out;
  bool ended = false;
  // A piece goes in whole or, when it does not fit, ends the expansion.
  void add(const std::string& piece) {
    if (ended) return;
    if (piece.size() > MAX_EXPANSION - out.size()) {
      ended = true;
      return;
    }
    out += piece;
  }
};

// Builds a template and what it expands to.
void build(fuzz::Input& in, int16_t value, std::string* text, std::string* expected) {
  Expected x;
  while (!in.empty() && text->size() < 400) {
    uint8_t kind = in.byte() % 16;
    if (kind <= 3) {
      char b = (char)plain_byte(in.byte());
      *text += b;
      x.add(std::string(1, b));
    } else if (kind == 4) {
      std::string pair = {(char)lead_byte(in.byte()), (char)second_byte(in.byte())};
      *text += pair;
      x.add(pair);
    } else if (kind == 5) {
      // A backslash and a byte: the byte, or a blank for "s".
      uint8_t b = plain_byte(in.byte());
      if (b == '0') b = '1';
      if (in.byte() % 4 == 0) b = (uint8_t)"%\\s"[in.byte() % 3];
      *text += '\\';
      *text += (char)b;
      x.add(b == 's' ? " " : std::string(1, (char)b));
    } else if (kind == 6) {
      // A backslash before a pair goes; the pair stays.
      std::string pair = {(char)lead_byte(in.byte()), (char)second_byte(in.byte())};
      *text += "\\" + pair;
      x.add(pair);
    } else if (kind == 7) {
      *text += "%%";
      x.add("%");
    } else if (kind <= 11) {
      Flags f = read_flags(in);
      char conversion = "dDaAzZ"[in.byte() % 6];
      *text += "%" + f.text + conversion;
      if (conversion == 'd' || conversion == 'D') {
        std::string format = "%";
        if (f.sign) format += f.sign;
        if (f.zero) format += '0';
        if (f.width) format += std::to_string(f.width);
        format += 'd';
        char field[32];
        snprintf(field, sizeof field, format.c_str(), (int)value);
        x.add(conversion == 'd' ? field : full_width(field));
      } else {
        int base = (conversion == 'a' || conversion == 'z') ? 96 : 64;
        char code = (char)((value + base) & 0xFF);
        std::string field = letter_field(f, code);
        bool ends = code == 0;  // as in a C string, the text ends at it
        if (ends) field = field.substr(0, field.find('\0'));
        x.add(conversion == 'a' || conversion == 'A' ? field : full_width(field));
        if (ends) x.ended = true;
      }
    } else if (kind == 12) {
      // No conversion: the directive's own text.
      Flags f = read_flags(in);
      char other = (char)plain_byte(in.byte());
      if (strchr("dDaAzZ%+-0123456789", other) != nullptr) other = 'q';
      *text += "%" + f.text + other;
      x.add("%" + f.text + other);
    } else if (kind == 13) {
      // A pair where the conversion would stand: the directive's text, then
      // the pair by the pair rule.
      Flags f = read_flags(in);
      std::string pair = {(char)lead_byte(in.byte()), (char)second_byte(in.byte())};
      *text += "%" + f.text + pair;
      x.add("%" + f.text);
      x.add(pair);
    } else {
      // A piece that ends the expansion; what follows it is never looked at.
      uint8_t how = in.byte() % 6;
      std::string rest = in.rest();
      rest = rest.substr(0, rest.find('\0'));
      switch (how) {
        case 0: *text += "\\0" + rest; break;
        case 1: *text += (char)lead_byte(in.byte()); break;  // the last byte
        case 2:
          // A lead byte and a byte that is no second byte.
          *text += (char)lead_byte((uint8_t)rest.size());
          *text += "\x01\x20\x3F\x7F\xFD\xFF"[rest.size() % 6];
          *text += rest;
          break;
        case 3: *text += "\\"; break;  // a lone backslash, last
        case 4: *text += "%"; break;     // a lone '%', last
        default: *text += "%" + read_flags(in).text; break;  // no conversion byte
      }
      x.ended = true;
      break;
    }
  }
  *expected = x.out;
}

std::string expand(const std::string& text, int16_t value) {
  std::string copy = text;
  char* expansion = expand_template(copy.c_str(), value);
  std::string out(expansion);
  FUZZ_CHECK(out.size() <= MAX_EXPANSION);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  int16_t value = (int16_t)in.word();
  bool pieces = in.byte() % 4 != 0;
  sim::Machine machine;
  sim::boot(machine);
  init_settings();

  if (pieces) {
    std::string text, expected;
    build(in, value, &text, &expected);
    FUZZ_CHECK(expand(text, value) == expected);
  } else {
    // Any text at all: within the limit, and no stray read or write.
    std::string text = in.rest();
    expand(text.substr(0, text.find('\0')), value);
  }
  fuzz::clean_up();
  return 0;
}
