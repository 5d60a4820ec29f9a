// Fuzz target: cut_to_width, with skip_blanks and cut_at_line_feed. A cut
// text holds no control byte and no half of a double-byte character, its
// width is its length and never more than the limit, it is the beginning of
// the text with tabs turned into blanks, and it stops only where it must:
// at the text's end, at the limit, at a control byte, or at a lead byte
// whose pair is invalid or would pass the limit.
//
// Input: the limit (two bytes, little-endian, any 16-bit number), then the
// text.
#include <string.h>

#include <string>

#include "base/cutters.h"
#include "tests/fuzz/support.h"

namespace {

bool control(uint8_t b) { return (b < 0x20 && b != '\t') || b == 0x7F; }
bool lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool second(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  int16_t limit = (int16_t)in.word();
  std::string text = in.rest();
  text = text.substr(0, text.find('\0'));
  char* buffer = new char[text.size() + 1];

  memcpy(buffer, text.c_str(), text.size() + 1);
  int16_t width = cut_to_width(buffer, limit);
  FUZZ_CHECK(width >= 0 && width <= (limit > 0 ? limit : 0));
  FUZZ_CHECK((size_t)width == strlen(buffer));
  FUZZ_CHECK(fuzz::clean_text(buffer));
  std::string front = text.substr(0, (size_t)width);
  for (char& c : front)
    if (c == '\t') c = ' ';
  FUZZ_CHECK(front == buffer);
  size_t n = (size_t)width;
  uint8_t next = n < text.size() ? (uint8_t)text[n] : 0;
  uint8_t pair_second = n + 1 < text.size() ? (uint8_t)text[n + 1] : 0;
  FUZZ_CHECK(n == text.size() || width >= limit || control(next) ||
             (lead(next) && (width + 1 >= limit || !second(pair_second))));

  memcpy(buffer, text.c_str(), text.size() + 1);
  char* after = skip_blanks(buffer);
  FUZZ_CHECK(after == buffer + strspn(buffer, " \t"));

  cut_at_line_feed(buffer);
  FUZZ_CHECK(strlen(buffer) == text.find('\n') || (text.find('\n') == std::string::npos &&
                                                    strlen(buffer) == text.size()));
  FUZZ_CHECK(strncmp(buffer, text.c_str(), strlen(buffer)) == 0);

  delete[] buffer;
  return 0;
}
