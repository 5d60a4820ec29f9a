// Fuzz target: cut_to_width, with skip_blanks and cut_at_line_feed. A cut
// text holds no control byte and no half of a double-byte character, its
// width is its length and never more than the limit, and it is the longest
// such beginning of the text (tabs turned into blanks).
//
// Input: the limit (two bytes, little-endian, any 16-bit number), then the
// text.
#include <string.h>

#include <string>

#include "base/cutters.h"
#include "base/text.h"
#include "tests/fuzz/support.h"

namespace {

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
  FUZZ_CHECK(fuzz::model_cut(text, limit) == buffer);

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
