// Shift-JIS to UTF-8 through the table of the host's iconv that the build
// makes (sjis_decode_table.cc), one character at a time so that a bad byte
// spoils only itself.
#include "check/sjis.h"

#include <stdint.h>

namespace sim {

namespace {

#include "sjis_decode.inc"

std::string utf8_of(uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out += (char)code;
  } else if (code < 0x800) {
    out += (char)(0xC0 | code >> 6);
    out += (char)(0x80 | (code & 0x3F));
  } else {
    out += (char)(0xE0 | code >> 12);
    out += (char)(0x80 | (code >> 6 & 0x3F));
    out += (char)(0x80 | (code & 0x3F));
  }
  return out;
}

}  // namespace

std::string sjis_char_to_utf8(const char* bytes, size_t length) {
  unsigned char first = (unsigned char)bytes[0];
  if (length == 1 && first < 0x80) return std::string(1, bytes[0]);
  uint16_t code = 0;
  if (length == 1)
    code = SJIS_SINGLE[first - 0x80];
  else if (length == 2 && sjis_lead(first))
    code = SJIS_PAIR[first <= 0x9F ? first - 0x81 : first - 0xE0 + 0x1F][(unsigned char)bytes[1]];
  return code != 0 ? utf8_of(code) : "\xEF\xBF\xBD";
}

std::string sjis_to_utf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = sjis_lead((unsigned char)text[i]) && i + 1 < text.size() &&
                       sjis_second((unsigned char)text[i + 1])
                   ? 2
                   : 1;
    out += sjis_char_to_utf8(text.data() + i, n);
    i += n;
  }
  return out;
}

}  // namespace sim
