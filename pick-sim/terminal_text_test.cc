// Console bytes and DOS text as the terminal gets them: whole byte streams
// in, whole terminal streams out, fed a byte at a time as pick writes them.
#include "pick-sim/terminal_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string to_terminal(const std::string& console) {
  sim::ConsoleToTerminal t;
  std::string out;
  for (char c : console) out += t.put((uint8_t)c);
  return out + t.finish();
}

TEST(ConsoleToTerminal, Sequences) {
  struct Case {
    std::string console, terminal;
  };
  const Case cases[] = {
      // Cursor address and attributes pass on; numbers are the PC-9800's,
      // clamped to its 80 by 25 screen.
      {"\x1b[5;20H\x1b[47mEditor\x1b[m", "\x1b[5;20H\x1b[37;7mEditor\x1b[m"},
      {"\x1b[>1h\x1b[H\x1b[;3f\x1b[99;99H", "\x1b[1;1H\x1b[1;3H\x1b[25;80H"},
      {"\x1b[33m\x1b[1;36m\x1b[0m\x1b[;m", "\x1b[33m\x1b[1;36m\x1b[0m\x1b[0;0m"},
      {"\x1b[16m\x1b[17;18;23m\x1b[41m", "\x1b[30m\x1b[31;34;37m\x1b[31;7m"},
      {"\x1b=\x21\x22X", "\x1b[2;3HX"},
      // Clearing: "\e[2J" and "\e*" leave the cursor home, as on the PC-9800.
      {"\x1b[2J\x1b*\x1b[J\x1b[1K", "\x1b[2J\x1b[H\x1b[2J\x1b[H\x1b[0J\x1b[1K"},
      // The presets' sequences: the cursor's own; the rest dropped.
      {"\x1b[>5h\x1b[>1h", "\x1b[?25l"},
      {"\x1b[m\x1b[>5l\x1b[>1l", "\x1b[m\x1b[?25h"},
      {"\x1b[1vA\x1b[0v", "A"},
      // Unknown sequences and control bytes leave nothing.
      {"a\x1b[?1049hb\x1b[2Ac\x1b)3d\x1b(Je\x1b" "Df\x01\x7fg", "abcdefg"},
      {"\r\n\b\t\a", "\r\n\b\t\a"},
      // A sequence that is none after all: the byte that broke it counts.
      {"\x1b[1\rX", "\rX"},
      {"\x1b[12", ""},  // cut off at the end
  };
  for (const Case& c : cases) EXPECT_EQ(to_terminal(c.console), c.terminal) << c.console;
}

TEST(ConsoleToTerminal, ShiftJisAsUtf8InThePc98sColumns) {
  // "●" and "メ" are two columns on the PC-9800; after each the cursor is
  // put where the PC-9800's stands, whatever width the terminal gives.
  EXPECT_EQ(to_terminal("\x1b[5;20H\x81\x9c \x83\x81X"),
            "\x1b[5;20H\xe2\x97\x8f\x1b[22G \xe3\x83\xa1\x1b[25GX");
  // Half-width katakana is one column; bad bytes show as U+FFFD.
  EXPECT_EQ(to_terminal("\xb1\x80"), "\xef\xbd\xb1\x1b[2G\xef\xbf\xbd\x1b[3G");
  // A lead byte without a valid second byte stands alone; the next byte counts.
  EXPECT_EQ(to_terminal("\x81 A"), "\xef\xbf\xbd\x1b[2G A");
  EXPECT_EQ(to_terminal("\x81\x1b[m"), "\xef\xbf\xbd\x1b[2G\x1b[m");
  EXPECT_EQ(to_terminal("\x81"), "\xef\xbf\xbd\x1b[2G");
  // In the last column the PC-9800 waits to wrap; no column is set then.
  EXPECT_EQ(to_terminal("\x1b[1;79H\x83\x81"), "\x1b[1;79H\xe3\x83\xa1");
}

TEST(ConsoleToTerminal, PairsAndSequencesSplitBetweenWrites) {
  sim::ConsoleToTerminal t;
  EXPECT_EQ(t.put(0x83), "");
  EXPECT_EQ(t.put(0x81), "\xe3\x83\xa1\x1b[3G");
  EXPECT_EQ(t.put(0x1b), "");
  EXPECT_EQ(t.put('['), "");
  EXPECT_EQ(t.put('>'), "");
  EXPECT_EQ(t.put('5'), "");
  EXPECT_EQ(t.put('h'), "\x1b[?25l");
}

TEST(DosTextToUtf8, LinesAndShiftJis) {
  sim::DosTextToUtf8 t;
  // "エディタ" and "電卓", a pair split between pieces, CR LF to LF.
  std::string out = t.put("\x83\x47\x83\x66\x83\x42\x83\x5e\r\n\x93");
  out += t.put("\x64\x91\xec\r");
  out += t.put("\nA\rB\xb1\r\n");
  EXPECT_EQ(out + t.finish(), "エディタ\n電卓\nA\rBｱ\n");
  EXPECT_EQ(t.put("x\x81"), "x");
  EXPECT_EQ(t.finish(), "\xef\xbf\xbd");
}

}  // namespace
