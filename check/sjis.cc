// Shift-JIS to UTF-8 through the host's iconv, one character at a time so
// that a bad byte spoils only itself.
#include "check/sjis.h"

#include <iconv.h>

namespace sim {

std::string sjis_char_to_utf8(const char* bytes, size_t length) {
  if (length == 1 && (unsigned char)bytes[0] < 0x80) return std::string(1, bytes[0]);
  static iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter != (iconv_t)-1) {
    char out[16];
    char* in = const_cast<char*>(bytes);
    size_t in_left = length;
    char* o = out;
    size_t out_left = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &in, &in_left, &o, &out_left) != (size_t)-1 && in_left == 0 &&
        o != out)
      return std::string(out, (size_t)(o - out));
  }
  return "\xEF\xBF\xBD";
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
