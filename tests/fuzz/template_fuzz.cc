// Fuzz target: label template expansion. The expansion must never pass 255
// bytes, and must equal the expansion rules written out plainly here (with
// printf itself as the judge of the decimal forms), cut before the first
// piece that would not fit: a byte, a double-byte character, or all that one
// directive writes.
//
// Input: the value (two bytes, little-endian, any 16-bit number), then the
// template text.
#include <stdio.h>
#include <string.h>

#include <string>

#include "base/settings.h"
#include "base/text.h"
#include "platform/sim/sim.h"
#include "screen/template.h"
#include "tests/fuzz/support.h"

namespace {

uint8_t at(const std::string& s, size_t k) { return k < s.size() ? (uint8_t)s[k] : 0; }

std::string full_width(const std::string& s) {
  std::string out;
  for (char c : s) {
    uint8_t b = (uint8_t)c;
    if (is_digit(b) || (b >= 'A' && b <= 'Z')) {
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

std::string model_expand(const std::string& t, int16_t value) {
  std::string out;
  auto add = [&](const std::string& piece) {
    if (piece.size() > 255 - out.size()) return false;
    out += piece;
    return true;
  };
  size_t i = 0;
  while (at(t, i) != 0) {
    uint8_t b = at(t, i);
    if (is_lead_byte(b)) {
      if (!is_second_byte(at(t, i + 1)) || !add(t.substr(i, 2))) break;
      i += 2;
    } else if (b == '\\') {
      uint8_t next = at(t, i + 1);
      if (is_lead_byte(next)) {
        ++i;
        continue;
      }
      if (next == 0 || next == '0') break;
      if (!add(std::string(1, next == 's' ? ' ' : (char)next))) break;
      i += 2;
    } else if (b == '%') {
      if (at(t, i + 1) == '%') {
        if (!add("%")) break;
        i += 2;
        continue;
      }
      size_t j = i + 1;
      char sign = 0;
      if (at(t, j) == '+' || at(t, j) == '-') sign = (char)at(t, j++);
      bool zero = false;
      if (at(t, j) == '0') {
        zero = true;
        ++j;
      }
      int width = 0;
      if (is_digit(at(t, j))) width = at(t, j++) - '0';
      uint8_t conversion = at(t, j);
      if (conversion == 0) break;
      if (conversion == 'd' || conversion == 'D') {
        std::string format = "%";
        if (sign) format += sign;
        if (zero) format += '0';
        if (width) format += (char)('0' + width);
        format += 'd';
        char field[32];
        snprintf(field, sizeof field, format.c_str(), (int)value);
        if (!add(conversion == 'd' ? field : full_width(field))) break;
        i = j + 1;
      } else if (conversion == 'a' || conversion == 'A' || conversion == 'z' ||
                 conversion == 'Z') {
        int base = (conversion == 'a' || conversion == 'z') ? 96 : 64;
        char code = (char)((value + base) & 0xFF);
        std::string fill(width > 1 ? width - 1 : 0, sign != '-' && zero ? '0' : ' ');
        std::string field = sign == '-' ? std::string(1, code) + fill : fill + code;
        // A letter code 0 ends the text where it stands, as in a C string.
        bool ends = code == 0;
        if (ends) field = field.substr(0, field.find('\0'));
        if (conversion == 'z' || conversion == 'Z') field = full_width(field);
        if (!add(field) || ends) break;
        i = j + 1;
      } else if (is_lead_byte(conversion)) {
        // The directive's text stands; the pair is left to the pair rule.
        if (!add(t.substr(i, j - i))) break;
        i = j;
      } else {
        if (!add(t.substr(i, j + 1 - i))) break;
        i = j + 1;
      }
    } else {
      if (!add(std::string(1, (char)b))) break;
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  int16_t value = (int16_t)in.word();
  std::string text = in.rest();
  text = text.substr(0, text.find('\0'));
  sim::Machine machine;
  sim::boot(machine);
  init_settings();
  char* template_text = new char[text.size() + 1];
  memcpy(template_text, text.c_str(), text.size() + 1);

  char* expansion = expand_template(template_text, value);
  FUZZ_CHECK(strlen(expansion) <= 255);
  FUZZ_CHECK(model_expand(text, value) == expansion);

  delete[] template_text;
  fuzz::clean_up();
  return 0;
}
