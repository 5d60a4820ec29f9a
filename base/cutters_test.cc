// The text cutters on the cases that decide what a title may hold.
#include "base/cutters.h"

#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The byte classes against the ranges of Shift-JIS, every byte: the lead
// byte test is one comparison over two ranges laid end to end.
TEST(CuttersTest, ByteClasses) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(is_lead_byte((uint8_t)b), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) << b;
    EXPECT_EQ(is_second_byte((uint8_t)b), (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC))
        << b;
  }
}

struct Cut {
  std::string text;
  int16_t limit;
  std::string kept;
};

TEST(CuttersTest, CutToWidth) {
  const Cut cases[] = {
      {"ABCDEFGHIJ", 5, "ABCDE"},
      {"AAA\x81\x9c", 4, "AAA"},          // a pair that would cross the limit
      {"AAA\x81\x9c", 5, "AAA\x81\x9c"},
      {"A\x81\x20Z", 10, "A"},            // lead byte without a valid second byte
      {"A\x81", 10, "A"},                 // lead byte at the end
      {"a\tb", 10, "a b"},                // tab becomes a blank and counts one
      {"ab\x1b[7mc", 10, "ab"},           // an escape byte ends the text
      {"ab\x7f" "c", 10, "ab"},
      {"ab\rc", 10, "ab"},
      {"", 10, ""},
      {"\xa0\xdf\x80\xfd", 10, "\xa0\xdf\x80\xfd"},  // single-byte kana and others
      {"\x83\x5c\x83\x5c", 10, "\x83\x5c\x83\x5c"},  // second byte 0x5C stays
  };
  for (const Cut& c : cases) {
    std::string buffer = c.text;
    int16_t n = cut_to_width(buffer.data(), c.limit);
    EXPECT_EQ(std::string(buffer.c_str()), c.kept) << c.text;
    EXPECT_EQ(n, (int16_t)c.kept.size()) << c.text;
  }
}

TEST(CuttersTest, LineFeedAndBlanks) {
  std::string a = "REM Editor\n";
  cut_at_line_feed(a.data());
  EXPECT_STREQ(a.c_str(), "REM Editor");
  std::string b = "no line feed";
  cut_at_line_feed(b.data());
  EXPECT_STREQ(b.c_str(), "no line feed");
  std::string c = "x\ny\n";
  cut_at_line_feed(c.data());
  EXPECT_STREQ(c.c_str(), "x");

  std::string d = " \t REM";
  EXPECT_STREQ(skip_blanks(d.data()), "REM");
  std::string e = "  \t ";
  char* end = skip_blanks(e.data());
  EXPECT_EQ(*end, '\0');
  EXPECT_EQ(end, e.data() + 4);
}

}  // namespace
