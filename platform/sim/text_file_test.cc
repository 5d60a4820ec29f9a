// The simulated text streams against the DOS run-time's text mode: line
// pieces, dropped carriage returns, Ctrl-Z, and the told positions, from a
// host file, a file of the machine's own and redirected standard input
// alike.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

std::string temp_path(const char* name) {
  return std::string(testing::TempDir()) + "pick_sim_text_" + name;
}

void write_file(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

// Every piece the reader gives as "text@position", then "END@position".
std::string trace(TextFile* file, uint16_t size = 256) {
  std::string out;
  char line[300];
  while (read_text_line(file, line, size)) {
    for (const char* p = line; *p != '\0'; ++p) out += *p == '\n' ? std::string("\\n") : std::string(1, *p);
    out += "@" + std::to_string(tell_text_file(file)) + " ";
  }
  out += "END@" + std::to_string(tell_text_file(file));
  return out;
}

struct Case {
  std::string bytes;
  std::string expected;
};

std::string x(size_t n) { return std::string(n, 'x'); }

// The trace of n bytes of 'x' without a line feed: pieces of 255 bytes.
std::string pieces(size_t n) {
  std::string out;
  for (size_t at = 0; at < n;) {
    size_t k = n - at < 255 ? n - at : 255;
    at += k;
    out += x(k) + "@" + std::to_string(at) + " ";
  }
  return out;
}

const Case CASES[] = {
    {"", "END@0"},
    {"A\r\nB\r\n", "A\\n@3 B\\n@6 END@6"},
    {"A\nB\n", "A\\n@2 B\\n@4 END@4"},
    {"A\rB\r\n", "AB\\n@5 END@5"},                 // a lone CR is dropped too
    {"\r\r", "END@2"},
    {"A\r\n\r\nB", "A\\n@3 \\n@5 B@6 END@6"},      // last line without LF
    {"A\r\n\x1A" "B\r\n", "A\\n@3 END@3"},         // Ctrl-Z ends; tell is at it
    {"AB\x1A" "C\n", "AB@2 END@2"},
    {"\x1A", "END@0"},
    {x(300) + "\r\n", x(255) + "@255 " + x(45) + "\\n@302 END@302"},
    {x(254) + "\n", x(254) + "\\n@255 END@255"},
    {x(255) + "\r\n", x(255) + "@255 \\n@257 END@257"},
    {x(254) + "\r\ry\n", x(254) + "y@257 \\n@258 END@258"},  // CRs not counted
    {x(600), x(255) + "@255 " + x(255) + "@510 " + x(90) + "@600 END@600"},
    // Ctrl-Z, and a CR before the line feed, first in a block of 4 KiB.
    {x(4096) + "\x1A" "B\n", pieces(4096) + "END@4096"},
    {x(4096) + "\r\nB", pieces(4096 - 16) + x(16) + "\\n@4098 B@4099 END@4099"},
};

TEST(TextFile, ReadsFilesLikeTheDosRunTime) {
  std::string path = temp_path("cases");
  for (const Case& c : CASES) {
    write_file(path, c.bytes);
    sim::boot(sim::Machine());
    TextFile* file = open_text_file(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(trace(file), c.expected) << "host file of " << c.bytes.size() << " bytes";
    close_text_file(file);

    sim::Machine m;
    m.files["C:\\MENU.BAT"] = c.bytes;
    sim::boot(m);
    file = open_text_file("C:\\MENU.BAT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(trace(file), c.expected) << "machine's file of " << c.bytes.size() << " bytes";
    close_text_file(file);
  }
  unlink(path.c_str());
}

TEST(TextFile, TheMachinesFilesComeBeforeTheHosts) {
  std::string path = temp_path("shadowed");
  write_file(path, "host\n");
  sim::Machine m;
  m.files[path] = "own\n";
  sim::boot(m);
  TextFile* file = open_text_file(path.c_str());
  EXPECT_EQ(trace(file), "own\\n@4 END@4");
  close_text_file(file);
  file = open_text_file(temp_path("SHADOWED").c_str());  // names are not folded
  EXPECT_EQ(file, nullptr);
  unlink(path.c_str());
}

TEST(TextFile, ReadsRedirectedStandardInputTheSameWay) {
  for (const Case& c : CASES) {
    sim::Machine m;
    m.stdin_device = false;
    m.stdin_bytes = c.bytes;
    sim::boot(m);
    TextFile* file = open_stdin_text();
    EXPECT_EQ(trace(file), c.expected) << "input of " << c.bytes.size() << " bytes";
    close_text_file(file);
  }
}

TEST(TextFile, SmallBuffersCutPiecesAtSizeMinusOne) {
  sim::Machine m;
  m.stdin_device = false;
  m.stdin_bytes = "abcde\r\nf";
  sim::boot(m);
  TextFile* file = open_stdin_text();
  EXPECT_EQ(trace(file, 3), "ab@2 cd@4 e\\n@7 f@8 END@8");
  close_text_file(file);
}

TEST(TextFile, ReadsInBlocksAcrossTheirBorders) {
  // Lines of 10 bytes as stored over 20000 bytes: borders fall inside lines
  // and between a CR and its LF.
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "12345678\r\n";
  std::string host = temp_path("blocks");
  write_file(host, bytes);
  for (bool own : {false, true}) {
    sim::Machine m;
    if (own) m.files["C:\\MENU.BAT"] = bytes;
    sim::boot(m);
    TextFile* file = open_text_file(own ? "C:\\MENU.BAT" : host.c_str());
    ASSERT_NE(file, nullptr);
    char line[256];
    int32_t expected = 0;
    int lines = 0;
    while (read_text_line(file, line, sizeof line)) {
      expected += 10;
      ASSERT_STREQ(line, "12345678\n");
      ASSERT_EQ(tell_text_file(file), expected);
      ++lines;
    }
    EXPECT_EQ(lines, 2000);
    EXPECT_LE(sim::file_reads(), 6);  // 20000 bytes in 4 KiB blocks, and the end
    close_text_file(file);
  }
  unlink(host.c_str());
}

// Every title line read as "text@position", marked "+" when it came in the
// spare buffer rather than in place, then "END@position".
std::string titles(const std::string& bytes, const char* firsts) {
  sim::Machine m;
  m.files["C:\\MENU.BAT"] = bytes;
  sim::boot(m);
  TextFile* file = open_text_file("C:\\MENU.BAT");
  std::string out;
  char spare[256];
  while (char* line = read_title_line(file, spare, sizeof spare, firsts)) {
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    out += (line == spare ? "+" : "") + text + "@" + std::to_string(tell_text_file(file)) + " ";
  }
  out += "END@" + std::to_string(tell_text_file(file));
  close_text_file(file);
  return out;
}

// Title lines: the others skipped by their first byte, the rest read whole,
// in place where the buffer holds them plainly, in the spare buffer where
// carriage returns must be dropped or the line crosses a block.
TEST(TextFile, TitleLinesSkipTheOthersAndComeWhole) {
  const char firsts[3] = {':', 'R', ':'};
  const std::string pad = "ECHO " + std::string(4087, 'x') + "\r\n";  // 4094 bytes
  const Case cases[] = {
      {"ECHO a\r\nREM A\r\nGOTO E\r\n:E\r\n", "REM A@15 :E@27 END@27"},
      // Blanks before the first byte; a CR among them or inside the line.
      {" \t REM A\r\n \rREM B\r\nRE\rM C\r\nREM D\rE\r\n",
       " \t REM A@10 + REM B@19 +REM C@27 +REM DE@36 END@36"},
      // A line feed alone, a last line without one, a Ctrl-Z.
      {"REM A\nREM B", "REM A@6 +REM B@11 END@11"},
      {"REM A\r\n\x1aREM B\r\n", "REM A@7 END@7"},
      {"GOTO\x1aREM B\r\n", "+GOTO@4 END@4"},  // no line feed before the end
      // Whole: the rest of a long line is no line of its own.
      {"R" + x(300) + "\r\nREM B\r\n", "+R" + x(254) + "@303 REM B@310 END@310"},
      {"REM " + x(251) + "\r\n", "REM " + x(251) + "@257 END@257"},
      {"REM " + x(252) + "\r\n", "+REM " + x(251) + "@258 END@258"},
      // Across the end of a 4 KiB block: a line skipped, a title read.
      {pad + "ECHO\r\nREM A\r\n", "+ECHO@4100 REM A@4107 END@4107"},
      {pad + "REM A\r\nREM B\r\n", "+REM A@4101 REM B@4108 END@4108"},
  };
  for (const Case& c : cases) EXPECT_EQ(titles(c.bytes, firsts), c.expected) << c.bytes;
  // No bytes given: every line is wanted.
  EXPECT_EQ(titles("ECHO\r\n\r\nREM A\r\n", nullptr), "ECHO@6 @8 REM A@15 END@15");
}

TEST(TextFile, MissingFilesAndDirectoriesDoNotOpen) {
  EXPECT_EQ(open_text_file(temp_path("does-not-exist").c_str()), nullptr);
  EXPECT_EQ(open_text_file(testing::TempDir().c_str()), nullptr);
}

TEST(TextFile, TellCanBeMadeToFail) {
  sim::Machine m;
  m.stdin_device = false;
  m.stdin_bytes = "A\n";
  m.tell_fails = true;
  sim::boot(m);
  TextFile* file = open_stdin_text();
  EXPECT_LT(tell_text_file(file), 0);
  close_text_file(file);
}

}  // namespace
