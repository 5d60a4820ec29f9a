// The terminal key decoder: byte sequences of real terminals against the
// PC/AT codes pick reads, whole or split, and the Escape key told from the
// start of a sequence by a pause.
#include "pick-sim/key_decoder.h"

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

namespace {

// Feeds the pieces one after the other, with a pause (time_out) wherever a
// piece is "|", and returns the codes as hex bytes: "00 48 0d".
std::string decode(std::initializer_list<std::string> pieces) {
  sim::KeyDecoder d;
  for (const std::string& piece : pieces) {
    if (piece == "|") {
      d.time_out();
      continue;
    }
    for (char c : piece) d.feed((uint8_t)c);
  }
  std::string out;
  uint8_t code;
  while (d.next(&code)) {
    char hex[4];
    snprintf(hex, sizeof hex, "%02x", code);
    out += (out.empty() ? "" : " ") + std::string(hex);
  }
  return out;
}

TEST(KeyDecoder, WholeSequences) {
  struct Case {
    const char* bytes;
    const char* codes;
  };
  const Case cases[] = {
      {"\x1b[A", "00 48"},       {"\x1b[B", "00 50"},       {"\x1b[D", "00 4b"},
      {"\x1b[C", "00 4d"},       {"\x1bOA", "00 48"},       {"\x1bOD", "00 4b"},
      {"\x1b[5~", "00 49"},      {"\x1b[6~", "00 51"},      {"\x1b[H", "00 47"},
      {"\x1b[F", "00 4f"},       {"\x1bOH", "00 47"},       {"\x1bOF", "00 4f"},
      {"\x1b[1~", "00 47"},      {"\x1b[4~", "00 4f"},      {"\x1b[7~", "00 47"},
      {"\x1b[8~", "00 4f"},      {"\x1b[1;5D", "00 73"},    {"\x1b[1;5C", "00 74"},
      {"\x1bOd", "00 73"},       {"\x1bOc", "00 74"},       {"\x1b[1;2A", "00 48"},
      {"\x1b[1;5A", "00 8d"},    {"\x1b[1;3B", "00 a0"},    {"\x1b[5;5~", "00 84"},
      {"\x1b[2~", "00 52"},      {"\x1b[3~", "00 53"},      {"\x1bOP", "00 3b"},
      {"\x1b[24~", "00 86"},     {"\x1b[1;5Q", "00 5f"},     {"\x1b[[A", "00 3b"},      {"\x1b[Z", "00 0f"},
      // Keys that are their bytes.
      {"a", "61"},               {"\r", "0d"},              {"\n", "0a"},
      {" ", "20"},               {"\x03", "03"},            {"\x7f", "7f"},
      {"\x0e\x10", "0e 10"},     {"\xe3\x81\x82", "e3 81 82"},
      // Complete sequences that name no key are dropped whole.
      {"\x1b[200~", ""},         {"\x1b[?1;2c", ""},        {"\x1b[1;5X", ""},
      {"\x1b[M", ""},            {"x\x1b[99~y", "78 79"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode({c.bytes}), c.codes) << c.bytes + 1;
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  // However the bytes arrive, without a pause in between the key is the same.
  EXPECT_EQ(decode({"\x1b", "[", "A"}), "00 48");
  EXPECT_EQ(decode({"\x1b[", "1;", "5", "D"}), "00 73");
  EXPECT_EQ(decode({"\x1b[6", "~\x1b", "[5~"}), "00 51 00 49");
  EXPECT_EQ(decode({"a\x1b", "OB", "b"}), "61 00 50 62");
}

TEST(KeyDecoder, EscapeAloneIsTheEscapeKey) {
  EXPECT_EQ(decode({"\x1b"}), "");  // not known yet
  EXPECT_EQ(decode({"\x1b", "|"}), "1b");
  EXPECT_EQ(decode({"\x1b", "|", "\x1b", "|"}), "1b 1b");
  EXPECT_EQ(decode({"\x1b", "|", "[A"}), "1b 5b 41");
  // Escape followed at once by a byte that starts no sequence: both keys.
  EXPECT_EQ(decode({"\x1bx"}), "1b 78");
  EXPECT_EQ(decode({"\x1b\r"}), "1b 0d");
  EXPECT_EQ(decode({"\x1b\x1b[A"}), "1b 00 48");
  // A pause after "\e[" or "\eO": Escape and the letter (Alt+[ or Alt+O).
  EXPECT_EQ(decode({"\x1b[", "|"}), "1b 5b");
  EXPECT_EQ(decode({"\x1bO", "|"}), "1b 4f");
  // A sequence broken off by a pause is dropped; so is one that runs on.
  EXPECT_EQ(decode({"\x1b[1;", "|", "D"}), "44");
  EXPECT_EQ(decode({"\x1b[11111111111111111111~x"}), "78");
  // A control byte inside a sequence breaks it off and counts itself.
  EXPECT_EQ(decode({"\x1b[1\r"}), "0d");
  EXPECT_EQ(decode({"\x1b[1\x1b[B"}), "00 50");
}

TEST(KeyDecoder, PendingWhileASequenceMayGoOn) {
  sim::KeyDecoder d;
  EXPECT_FALSE(d.pending());
  d.feed(0x1B);
  EXPECT_TRUE(d.pending());
  d.feed('[');
  EXPECT_TRUE(d.pending());
  d.feed('B');
  EXPECT_FALSE(d.pending());
  uint8_t code;
  ASSERT_TRUE(d.next(&code));
  EXPECT_EQ(code, 0);
  ASSERT_TRUE(d.next(&code));
  EXPECT_EQ(code, 0x50);
  EXPECT_FALSE(d.next(&code));
}

}  // namespace
