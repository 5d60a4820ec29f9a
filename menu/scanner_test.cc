// The title scanner over small batch files: the pages it builds, the batch
// position of every entry, and what option lines change.
#include "menu/scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "base/program.h"
#include "base/settings.h"
#include "menu/model.h"
#include "shell/batch.h"
#include "tests/exit_trap.h"

namespace {

std::string fixture(const char* name) { return std::string(PICK_SOURCE_DIR) + "/tests/fixtures/" + name; }

// The ring as text: "title[entry@position,...](rows)|...".
std::string ring() {
  std::string out;
  for (MenuPage* p = page_ring.next; p != &page_ring; p = p->next) {
    if (!out.empty()) out += "|";
    out += std::string(p->title) + "[";
    int16_t n = 0;
    for (MenuEntry* e = p->entries.next; e != nullptr; e = e->next, ++n) {
      if (n > 0) out += ",";
      out += std::string(e->title) + "@" + std::to_string(e->batch_position);
    }
    out += "](" + std::to_string(p->rows_used) + ")";
    EXPECT_EQ(n, p->entry_count);
  }
  return out;
}

class ScannerTest : public ::testing::Test {
 protected:
  void SetUp() override { boot(""); }
  // The batch file path names: a host file, or text as the machine's own.
  void boot(const std::string& path, const std::string* text = nullptr) {
    sim::Machine machine;
    machine.environment_from_process = false;
    machine.batch_name = path;
    if (text != nullptr) machine.files[path] = *text;
    sim::boot(machine);
    init_settings();
    derive_program_names("C:\\PICK.EXE");
    init_page_ring(&page_ring);
  }
  // Scans text as the running batch file; returns the found flag.
  int16_t scan_text(const std::string& text) {
    boot("C:\\MENU.BAT", &text);
    return scan_batch_file(open_batch_context());
  }
};

TEST_F(ScannerTest, WorkedExample) {
  boot(fixture("worked.bat"));
  EXPECT_EQ(scan_batch_file(open_batch_context()), 1);
  EXPECT_EQ(ring(), "Tools[Editor@67,Calculator@99](1)|Games[Puzzle@138](1)");
  EXPECT_EQ(settings.columns, 2);
  EXPECT_EQ(sim::batch_position(), 0u);  // nothing written without -o
}

TEST_F(ScannerTest, JumpToEndWritesTheFileSize) {
  std::string text = "REM A\r\n:PICK=-o\r\nREM B";  // last line without a line feed
  EXPECT_EQ(scan_text(text), 1);
  EXPECT_EQ(ring(), "[A@7,B@" + std::to_string(text.size()) + "](2)");
  EXPECT_EQ(sim::batch_position(), text.size());
}

TEST_F(ScannerTest, PagesAndLines) {
  struct Case {
    std::string text;
    std::string ring;
  } cases[] = {
      // Automatic breaks with capacity 2.
      {":PICK=-r 2\nREM A\nREM B\nREM C\nREM D\nREM E\n",
       "[A@17,B@23](2)|[C@29,D@35](2)|[E@41](1)"},
      // Markers count case, need their blank, and leading blanks are skipped.
      {"rem a\nREM\nREM\tb\n \t REM  c \nREM \n", "[ c @27,@32](2)"},
      // Page titles before the first entry: the last one names the page; a
      // trailing page title makes an empty page that is dropped.
      {":PICK=-P ::\n::One\n::Two\nREM a\n::Three\n", "Two[a@30](1)"},
      // A control byte ends a title; a tab becomes a blank.
      {"REM a\tb\x1b[7mc\n", "[a b@13](1)"},
      // Option lines: any case of the key, blanks around it; others ignored.
      {": pick = -r 1\nREM a\nREM b\n:PICKX=-r 5\n:PICK -r 5\nREM c\n",
       "[a@20](1)|[b@26](1)|[c@55](1)"},
      // Lowering the capacity closes the page at the next entry with all it holds.
      {"REM a\nREM b\nREM c\n:PICK=-r 1\nREM d\n", "[a@6,b@12,c@18](3)|[d@35](1)"},
      // A page exactly full at the end is not followed by an empty page.
      {":PICK=-r 2\nREM a\nREM b\n", "[a@17,b@23](2)"},
      // A capacity beyond 16 bits is held at 32767, and rows used cannot wrap.
      {":PICK=-r 32767 -c 32767\nREM a\nREM b\n", "[a@30,b@36](1)"},
      // Carriage returns count in the positions; Ctrl-Z ends the file.
      {"REM a\r\r\nREM b\r\n\x1aREM c\r\n", "[a@8,b@15](2)"},
      // Lines are skipped by their first byte; carriage returns before it or
      // inside a marker are dropped as in every line.
      {"ECHO\r\n \r\tREM a\r\nRE\rM b\r\nGOTO E\r\nR\n", "[a@16,b@24](2)"},
  };
  for (auto& c : cases) {
    scan_text(c.text);
    EXPECT_EQ(ring(), c.ring) << c.text;
  }
}

// The key of a program named with Shift-JIS: every byte is compared with
// ASCII letters folded, the second byte of a pair included, as names are.
TEST_F(ScannerTest, OptionLineKeyWithShiftJisPairs) {
  const std::string menu = "\x83\x81\x83\x6a\x83\x85\x81\x5b";  // メニュー, ニ ends in 'j'
  const std::string other = "\x83\x81\x83\x4a\x83\x85\x81\x5b";  // メカュー, カ ends in 'J'
  struct Case {
    std::string program, line;
    bool applied;
  } cases[] = {
      {menu, ":" + menu + "=-r 1", true},
      {menu, ": " + menu + " \t= -r 1", true},
      {menu, ":" + menu + "X=-r 1", false},
      {menu, ":" + other + "=-r 1", true},
      {other, ":" + menu + "=-r 1", true},
      {other, ":" + other + "=-r 1", true},
      {menu + "ab", ":" + menu + "aB=-r 1", true},
      {"ab" + menu, ":AB" + menu + "=-r 1", true},
      {"\x83\x61", ":\x83\x41=-r 1", true},   // folded as a name would be
      {"\x83\x61", ":\x83\x61=-r 1", true},
  };
  for (auto& c : cases) {
    const std::string text = c.line + "\nREM a\n";
    boot("C:\\MENU.BAT", &text);
    derive_program_names(("C:\\MENUS\\" + c.program + ".EXE").c_str());
    scan_batch_file(open_batch_context());
    EXPECT_EQ(settings.rows == 1, c.applied) << c.line;
  }
}

TEST_F(ScannerTest, PageBreakBeforeAPageTitle) {
  scan_text(":PICK=-r 2 -P ::\nREM A\nREM B\nREM C\n::X\nREM D\n");
  EXPECT_EQ(ring(), "[A@23,B@29](2)|[C@35](1)|X[D@45](1)");
}

TEST_F(ScannerTest, DPresetPageMarkerIsTestedFirst) {
  scan_text(":PICK=-D\n\x81\x9c\x81\x9cTools\n\x81\x9c" "Editor\n");
  EXPECT_EQ(ring(), "Tools[Editor@28](1)");
}

TEST_F(ScannerTest, EmptyTitleMarkerTakesEveryLine) {
  scan_text(":PICK=-T ''\n\n:PICK=-r 1\nx\n");
  EXPECT_EQ(ring(), "[@13,:PICK=-r 1@24,x@26](3)");  // the later option line is an entry
}

TEST_F(ScannerTest, TitleWidthCutsWholePairs) {
  scan_text(":PICK=-l 4 -m 3 -P ::\n::ABCDE\nREM AAA\x81\x9c\n");
  EXPECT_EQ(ring(), "ABC[AAA@40](1)");
  EXPECT_EQ(page_ring.next->line_width, 3);
  EXPECT_EQ(page_ring.next->entries.next->width, 3);
}

TEST_F(ScannerTest, LongLinesAreReadWhole) {
  // A title line of 300 bytes: its first 255 bytes make the entry, and the
  // entry goes on after the whole line, where the interpreter's next line is.
  std::string title = "REM " + std::string(300, 'x') + "\r\n";
  scan_text(title + "REM y\r\n");
  EXPECT_EQ(ring(), "[" + std::string(251, 'x') + "@" + std::to_string(title.size()) + ",y@" +
                        std::to_string(title.size() + 7) + "](2)");

  // What lies beyond byte 255 is no line of its own, even where it reads as a title.
  std::string other = std::string(255, '-') + "REM z\n";
  scan_text(other + "REM y\n");
  EXPECT_EQ(ring(), "[y@" + std::to_string(other.size() + 6) + "](1)");

  // The edges: 255 bytes with the line feed, 255 before it, a last line of
  // 300 bytes without one.
  std::string edges[] = {"REM " + std::string(250, 'a') + "\n", "REM " + std::string(251, 'b') + "\n"};
  scan_text(edges[0] + edges[1] + "REM " + std::string(296, 'c'));
  EXPECT_EQ(ring(), "[" + std::string(250, 'a') + "@255," + std::string(251, 'b') + "@511," +
                        std::string(251, 'c') + "@811](3)");

  // An option line is applied with what it holds in its first 255 bytes.
  scan_text(":PICK = -r 1" + std::string(250, ' ') + "-c 3\nREM a\nREM b\n");
  EXPECT_EQ(ring(), "[a@273](1)|[b@279](1)");
}

TEST_F(ScannerTest, NoTitles) {
  EXPECT_EQ(scan_text(":PICK=-P ::\n::Only a page title\nECHO\n"), 0);
  EXPECT_EQ(ring(), "");
}

TEST_F(ScannerTest, ErrorsEndTheRun) {
  boot("/nonexistent/X.BAT");
  char* name = open_batch_context();
  EXPECT_EQ(exit_trap::run([&] { scan_batch_file(name); }), 253);
  EXPECT_EQ(sim::stderr_bytes(), "pick: cant't open /nonexistent/X.BAT\r\n");

  const std::string bad_option = "REM a\n:PICK=-q\n";
  boot("C:\\MENU.BAT", &bad_option);
  name = open_batch_context();
  EXPECT_EQ(exit_trap::run([&] { scan_batch_file(name); }), 1);
  EXPECT_EQ(sim::stderr_bytes(), "pick: batch file option error ( -\b -q )\r\n");
}

}  // namespace
