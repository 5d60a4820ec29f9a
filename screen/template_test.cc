// Label template expansion: every directive, flag and escape, the full-width
// forms, malformed pieces, and where a long expansion is cut.
#include "screen/template.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An expansion is a lasting block: the run never gives it back.
std::string expand(const std::string& text, int16_t value) {
  return expand_template(text.c_str(), value);
}

struct Case {
  const char* text;
  int16_t value;
  const char* expected;
};

TEST(ExpandTemplate, DirectivesFlagsAndEscapes) {
  const Case cases[] = {
      {"(%d)", 3, "(3)"},
      {"", 1, ""},
      {"%D", 12, "\x82\x50\x82\x51"},
      {"%Z", 1, "\x82\x60"},
      {"%z", 2, "\x82\x82"},
      {"%a", 2, "b"},
      {"%A", 26, "Z"},
      {"%a", 26, "z"},
      {"%A", 27, "["},
      {"%Z", 27, "["},
      {"%a", 27, "{"},
      {"%z", 27, "{"},
      {"%-3A", 1, "A  "},
      {"%03A", 1, "00A"},
      {"%3a", 1, "  a"},
      {"%+A", 1, "A"},
      {"%+d", 5, "+5"},
      {"%05d", 42, "00042"},
      {"%-05d", 42, "42   "},
      {"%+05d", 42, "+0042"},
      {"%3d", 7, "  7"},
      {"%1d", 123, "123"},
      {"%3D", 7, "\x81\x40\x81\x40\x82\x56"},
      {"%+3D", 4, "\x81\x40+\x82\x53"},
      {"%-2Z", 2, "\x82\x61\x81\x40"},
      {"%d", -5, "-5"},
      {"%04d", -5, "-005"},
      {"%%", 1, "%"},
      {"100%", 1, "100"},
      {"%x", 1, "%x"},
      {"%-5q", 1, "%-5q"},
      {"%10d", 3, "%10d"},
      {"%000d", 3, "%000d"},
      {"%+-d", 3, "%+-d"},
      {"%+", 1, ""},
      {"a%05", 1, "a"},
      {"\\s", 1, " "},
      {"a\\0b", 1, "a"},
      {"ab\\", 1, "ab"},
      {"\\\\", 1, "\\"},
      {"\\%d", 1, "%d"},
      {"\\n", 1, "n"},
      {"[%d] %a", 4, "[4] d"},
      // Shift-JIS: pairs are copied whole, broken pairs end the text.
      {"x\x81", 1, "x"},
      {"x\x81\x20y", 1, "x"},
      {"\x95\x5c%d", 1, "\x95\x5c" "1"},  // second byte 0x5C starts no escape
      {"\\\x95\x5c", 1, "\x95\x5c"},      // a backslash before a pair goes
      {"%\x95\x5cz", 1, "%\x95\x5cz"},    // a pair in the conversion place
      {"\x81\x9c ", 1, "\x81\x9c "},      // "● "
      {"\x81\x9f ", 1, "\x81\x9f "},      // "◆ "
  };
  for (const Case& c : cases)
    EXPECT_EQ(expand(c.text, c.value), std::string(c.expected))
        << "template \"" << c.text << "\" with " << c.value;
}

TEST(ExpandTemplate, LetterCodeIsItsLowEightBits) {
  EXPECT_EQ(expand("%A", 65), "\x81");  // 64 + 65 = 0x81
  EXPECT_EQ(expand("x%Ay", 192), "x");  // 64 + 192 = 0x100: a NUL ends it
  EXPECT_EQ(expand("x%3Ay", 192), "x  ");
}

TEST(ToFullWidth, EveryClassAndTheEndPosition) {
  char out[64];
  const char* source = "09az AZ+[{";
  char* end = to_full_width(out, source);
  EXPECT_EQ(std::string(out),
            "\x82\x4f\x82\x58\x82\x81\x82\x9a\x81\x40\x82\x60\x82\x79+[{");
  EXPECT_EQ(end, out + 17);
  EXPECT_EQ(*end, '\0');
}

// The cut keeps whole pieces: a directive's output, a pair, a byte.
TEST(ExpandTemplate, LongExpansionsStopAtAWholePiece) {
  std::string nines;
  for (int i = 0; i < 28; ++i) nines += "%9D";  // 18 bytes each
  std::string r = expand(nines, 1);
  EXPECT_EQ(r.size(), 14u * 18u);  // the 15th would pass 255
  EXPECT_EQ(r.substr(r.size() - 2), "\x82\x50");

  EXPECT_EQ(expand(std::string(254, 'a') + "\x81\x9c", 1), std::string(254, 'a'));
  EXPECT_EQ(expand(std::string(255, 'a') + "b", 1), std::string(255, 'a'));
  EXPECT_EQ(expand(std::string(250, 'a') + "%9d", 1), std::string(250, 'a'));
  EXPECT_EQ(expand(std::string(246, 'a') + "%9dZ", 1),
            std::string(246, 'a') + "        1");
  // Bytes after a cut are not written, even when they would fit.
  EXPECT_EQ(expand(std::string(250, 'a') + "%9dZ", 1), std::string(250, 'a'));
}

}  // namespace
