// The console screen model: whole screens rendered from console bytes.
#include "pick-sim/screen_model.h"

#include <string>

#include <gtest/gtest.h>

#include "pick-sim/report.h"

namespace {

// The expected screen from its first lines; the rest of the 25 are empty.
std::string screen(const std::string& first_lines) {
  std::string s = first_lines;
  int lines = 0;
  for (char c : s) lines += c == '\n';
  for (; lines < 25; ++lines) s += "\n";
  return s;
}

TEST(ScreenModel, CursorAddressingAndAttributes) {
  EXPECT_EQ(sim::render_screen("\x1b[2;5H\x1b[47mEditor\x1b[m \x1b[1;1HTop\x1b[3;78Habcdef"),
            screen("Top\n    Editor\n                                                        "
                   "                     abc\ndef\n"));
  // Left-out numbers are 1; numbers past the screen stop at its edge, which
  // is row 24 while the function-key line holds row 25.
  EXPECT_EQ(sim::render_screen("\x1b[HA\x1b[;3HB\x1b[99;99HZ"),
            screen("A B\n" + std::string(22, '\n') + std::string(79, ' ') + "Z\n"));
}

TEST(ScreenModel, CarriageReturnAndLineFeed) {
  EXPECT_EQ(sim::render_screen("abc\rX\ny\r\nz\tT\bU"), screen("Xbc\n y\nz       U\n"));
}

TEST(ScreenModel, OtherSequencesAreConsumedAndIgnored) {
  EXPECT_EQ(sim::render_screen("\x1b[>5h\x1b[>1h\x1b[1v\x1b[0vA\x1b)3B\x1b(JC\x1b" "DD\x1b[?25lE"),
            screen("ABCDE\n"));
  EXPECT_EQ(sim::render_screen("A\x1b["), screen("A\n"));  // cut off at the end
}

TEST(ScreenModel, ClearingSequences) {
  EXPECT_EQ(sim::render_screen("abcdef\r\nghi\x1b[1;3H\x1b[K"), screen("ab\nghi\n"));
  EXPECT_EQ(sim::render_screen("abcdef\r\nghi\x1b[2JX"), screen("X\n"));
  EXPECT_EQ(sim::render_screen("abcdef\x1b*Y"), screen("Y\n"));
  EXPECT_EQ(sim::render_screen("\x1b=\x21\x22Q"), screen("\n  Q\n"));
}

TEST(ScreenModel, DoubleByteCharactersTakeTwoColumns) {
  // "メニュー" in Shift-JIS, then a half-width katakana and ASCII.
  std::string menu = "\x83\x81\x83\x6A\x83\x85\x81\x5B";
  EXPECT_EQ(sim::render_screen(menu + "\xB1" "A\x1b[2;1H12" + menu),
            screen("メニューｱA\n12メニュー\n"));
  // Overwriting half of a pair leaves the other half on the screen, as the
  // PC-9800 console does; it shows as "?".
  EXPECT_EQ(sim::render_screen(menu + "\x1b[1;2HX"), screen("?Xニュー\n"));
  EXPECT_EQ(sim::render_screen(menu + "\x1b[1;1HX"), screen("X?ニュー\n"));
  // A pair that does not fit in the last column goes to the next line.
  EXPECT_EQ(sim::render_screen("\x1b[1;80H" + menu.substr(0, 2)), screen("\nメ\n"));
}

TEST(ScreenModel, WrapsAfterTheLastColumnAndScrollsAtTheBottom) {
  // With the function-key line shown (the console's normal state) text ends
  // on row 24, and a line feed there scrolls rows 1 to 24.
  EXPECT_EQ(sim::render_screen("\x1b[24;80HZ"),  // the last cell does not scroll by itself
            screen(std::string(23, '\n') + std::string(79, ' ') + "Z\n"));
  EXPECT_EQ(sim::render_screen("top\x1b[25;1Hlast\n"), screen(std::string(22, '\n') + "last\n"));
  EXPECT_EQ(sim::render_screen("\x1b[25;80HZY"),
            screen(std::string(22, '\n') + std::string(79, ' ') + "Z\nY\n"));
  // Without it ("\e[>1h", as the -N preset sends) the screen has 25 rows.
  const std::string hide = "\x1b[>1h";
  EXPECT_EQ(sim::render_screen(hide + "\x1b[25;80HZ"),
            screen(std::string(24, '\n') + std::string(79, ' ') + "Z\n"));
  EXPECT_EQ(sim::render_screen(hide + "top\x1b[25;1Hlast\n"), std::string(23, '\n') + "last\n\n");
  EXPECT_EQ(sim::render_screen(hide + "\x1b[25;80HZY"),
            std::string(23, '\n') + std::string(79, ' ') + "Z\nY\n");
  // Showing the line again ("\e[>1l") moves a cursor on row 25 up to row 24.
  EXPECT_EQ(sim::render_screen(hide + "\x1b[25;1H\x1b[>1lA"), screen(std::string(23, '\n') + "A\n"));
}

TEST(Report, JsonFields) {
  std::vector<sim::InterruptCall> calls = {{0x60, 0, 1, 2, 1}, {0x60, 0, 3, 2, 1}};
  std::string text = "A\r\n\x83\x81\"x\\\r\n";
  EXPECT_EQ(sim::report_json(0, 3, text, true, calls),
            "{\n"
            "  \"exit_code\": 0,\n"
            "  \"batch_position\": 3,\n"
            "  \"continues_at_line\": 2,\n"
            "  \"continues_with\": \"メ\\\"x\\\\\",\n"
            "  \"interrupt_calls\": [\n"
            "    {\"ax\": 0, \"bx\": 1, \"cx\": 2, \"dx\": 1},\n"
            "    {\"ax\": 0, \"bx\": 3, \"cx\": 2, \"dx\": 1}\n"
            "  ]\n"
            "}\n");
  EXPECT_EQ(sim::report_json(125, 11, text, true, {}),
            "{\n"
            "  \"exit_code\": 125,\n"
            "  \"batch_position\": 11,\n"
            "  \"continues_at_line\": null,\n"
            "  \"continues_with\": null,\n"
            "  \"interrupt_calls\": []\n"
            "}\n");
  EXPECT_EQ(sim::json_string("\t\x01\xFF"), "\"\\u0009\\u0001\xEF\xBF\xBD\"");
}

}  // namespace
