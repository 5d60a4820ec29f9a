// The batch file's lines as DOS stores them: the line that runs the
// program and its tail, the offsets after lines, the line at a position.
#include "check/batch_text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The line that runs the program and the tail it gives: what follows the
// name up to a redirection, blanks and all.
TEST(BatchText, FindsTheLineThatRunsTheProgramAndItsTail) {
  const struct {
    const char* contents;
    const char* program;
    long line;
    const char* tail;
  } cases[] = {
      {"ECHO OFF\r\n:PICK = -c 2\r\nPICK\r\nGOTO END\r\n", "C:\\PICK.EXE", 3, ""},
      {"rem\r\n  pick.exe -Q  beta\r\n", "C:\\PICK.EXE", 2, " -Q  beta"},
      {"@Pick/o\r\n", "C:\\PICK.EXE", 1, "/o"},
      {"PICKER\r\nPICK2\r\nXPICK\r\n", "C:\\PICK.EXE", 0, ""},
      {"MENU\r\nPICK\r\n", "A:\\TOOLS\\MENU.EXE", 1, ""},
      {"pick<names.txt\r\n", "C:\\PICK.EXE", 1, ""},
      {"PICK -o editor >NUL\r\n", "C:\\PICK.EXE", 1, " -o editor "},
      {"PICK a|MORE\n", "C:\\PICK.EXE", 1, " a"},
      {"PICK.COM\r\n", "C:\\PICK.COM", 1, ""},
      {"PICK last", "C:\\PICK.EXE", 1, " last"},
      {"", "C:\\PICK.EXE", 0, ""},
  };
  for (const auto& c : cases) {
    long line = sim::find_program_line(c.contents, c.program);
    EXPECT_EQ(line, c.line) << c.contents;
    EXPECT_EQ(sim::program_tail(c.contents, line), c.tail) << c.contents;
  }
}

TEST(BatchText, OffsetsAfterLinesAndLinesAtPositions) {
  const std::string text = "A\r\nBB\r\n\r\nC";  // lines start at 0, 3, 7, 9
  const long lines[] = {0, 1, 2, 3, 4};
  const uint32_t offsets[] = {0, 3, 7, 9, 10};
  for (int i = 0; i < 5; ++i) {
    uint32_t offset = 99;
    EXPECT_TRUE(sim::offset_after_line(text, lines[i], &offset));
    EXPECT_EQ(offset, offsets[i]) << lines[i];
  }
  uint32_t offset;
  EXPECT_FALSE(sim::offset_after_line(text, 5, &offset));

  long line;
  std::string with;
  ASSERT_TRUE(sim::line_at(text, 3, &line, &with));
  EXPECT_EQ(line, 2);
  EXPECT_EQ(with, "BB");
  ASSERT_TRUE(sim::line_at(text, 7, &line, &with));
  EXPECT_EQ(line, 3);
  EXPECT_EQ(with, "");
  ASSERT_TRUE(sim::line_at(text, 9, &line, &with));
  EXPECT_EQ(with, "C");
  ASSERT_TRUE(sim::line_at(text, 4, &line, &with));  // inside a line: the rest of it
  EXPECT_EQ(line, 2);
  EXPECT_EQ(with, "B");
  EXPECT_FALSE(sim::line_at(text, 10, &line, &with));
  EXPECT_FALSE(sim::line_at("A\r\n\x1A", 3, &line, &with));  // Ctrl-Z ends the file
}

}  // namespace
