// The live menu in a real terminal, driven through tmux: pick-sim runs in a
// pane of a tmux server of the test's own, keys go in with send-keys, the
// screen comes back with capture-pane. Every wait is bounded; without tmux
// the tests are skipped.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/run_sim.h"

namespace {

constexpr int WAIT_MS = 10000;  // the longest any one step may take

std::string quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string output_of(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char block[4096];
  size_t n;
  while ((n = fread(block, 1, sizeof block, p)) > 0) out.append(block, n);
  pclose(p);
  return out;
}

// Line n of a pane's text, from 1, trailing blanks cut.
std::string line_of(const std::string& text, int n) {
  size_t at = 0;
  for (int i = 1; i < n && at != std::string::npos; ++i) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return "";
  std::string line = text.substr(at, text.find('\n', at) - at);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

bool tmux_installed() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A tmux server with one pane, 80x25 unless told, that runs a shell script.
// The script's pick-sim is the one under test; it runs in temp_dir().
class Pane {
 public:
  explicit Pane(const std::string& script, int columns = 80, int rows = 25) {
    static int serial = 0;
    ++serial;
    socket_ = temp_dir() + "/tmux" + std::to_string(serial);
    std::string file = temp_dir() + "/pane" + std::to_string(serial) + ".sh";
    temp_file("pane" + std::to_string(serial) + ".sh",
              "cd " + quote(temp_dir()) + "\nexport PICK_SIM=" + quote(pick_sim_path()) + "\n" +
                  script + "\nsleep 600\n");
    std::string command = "env -u TMUX LANG=C.UTF-8 LC_ALL=C.UTF-8 " + tmux() +
                          " new-session -d -x " + std::to_string(columns) +
                          " -y " + std::to_string(rows) + " -s live " +
                          quote("env LANG=C.UTF-8 LC_ALL=C.UTF-8 sh " + quote(file));
    started_ = std::system(command.c_str()) == 0;
  }
  ~Pane() { std::system((tmux() + " kill-server >/dev/null 2>&1").c_str()); }

  bool started() const { return started_; }

  // The pane's text; with attributes, its escape sequences too; with
  // history, the lines scrolled off above it as well.
  std::string text(bool attributes = false, bool history = false) const {
    return output_of(tmux() + " capture-pane -p " + (attributes ? "-e " : "") +
                     (history ? "-S - " : "") + "-t live");
  }

  // A tmux format of the pane, such as "#{cursor_flag}".
  std::string format(const std::string& f) const {
    std::string out = output_of(tmux() + " display-message -p -t live " + quote(f));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  void keys(const std::string& names) const {
    std::system((tmux() + " send-keys -t live " + names).c_str());
  }

  // The window's new size: the program in the pane gets SIGWINCH.
  void resize(int columns, int rows) const {
    std::system((tmux() + " resize-window -t live -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows))
                    .c_str());
  }

  // Waits until the pane's text passes the test; false after WAIT_MS.
  bool wait_until(const std::function<bool(const std::string&)>& test, bool attributes = false) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    do {
      last_ = text(attributes);
      if (test(last_)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  bool wait_for(const std::string& wanted) {
    return wait_until([&](const std::string& t) { return t.find(wanted) != std::string::npos; });
  }

  // Waits for the script's "status N" line after pick-sim, in the pane's
  // history too: what the script prints after it (stty -a, as wide as the
  // terminal) may have scrolled it off, and tmux gives the pane's terminal
  // a shrink and a regrowth a moment apart, so stty may still see the
  // small size.
  bool wait_for_status(const std::string& wanted) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
    do {
      last_ = text(false, true);
      if (last_.find(wanted) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // Waits until the title in reverse video (the cursor's) is title.
  bool wait_for_cursor_on(const std::string& title) {
    return wait_until([&](const std::string& t) { return cursor_title(t) == title; }, true);
  }

  const std::string& last() const { return last_; }

  // The text that follows the reverse-video switch, up to the next sequence.
  static std::string cursor_title(const std::string& screen) {
    size_t at = screen.find("\x1b[7m");
    if (at == std::string::npos) return "";
    at += 4;
    while (at < screen.size() && screen[at] == '\x1b') at = screen.find('m', at) + 1;
    size_t end = screen.find_first_of("\x1b\n", at);
    std::string title = screen.substr(at, end == std::string::npos ? end : end - at);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title;
  }

 private:
  std::string tmux() const { return "tmux -u -f /dev/null -S " + quote(socket_); }

  std::string socket_;
  bool started_ = false;
  std::string last_;
};

#define NEED_TMUX()                                                             \
  do {                                                                          \
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed (tools/setup.sh live)"; \
  } while (0)

// The script around one pick-sim run: the terminal's settings before and
// after it in files, its status and `stty -a` in the pane.
std::string around(const std::string& run) {
  return "stty -g > before.txt\n" + run + "\necho \"status $?\"\nstty -g > after.txt\nstty -a\n";
}

std::string menu_bat() { return quote(source_path("examples/menu.bat")); }

// A menu whose second page reaches row 25: two entries on page 1, ten on
// page 2 from row 7, two rows apart; options_before go first on its option line.
std::string tall_bat(const std::string& options_before) {
  std::string bat = "@ECHO OFF\r\n:PICK = " + options_before +
                    "-P :: -L 20,7 -J 60,1\r\nPICK\r\nGOTO END\r\n"
                    "::Short\r\nREM One\r\nREM Two\r\n::Long\r\n";
  for (int i = 1; i <= 10; ++i) bat += "REM E" + std::to_string(i) + "\r\nGOTO END\r\n";
  std::string name = options_before.empty() ? "TALL.BAT" : "TALLN.BAT";
  temp_file(name, bat + ":END\r\n");
  return name;
}

const char NEEDS[] = "pick-sim: page ";  // how the size note begins

TEST(LiveTmux, MovesChangesPageAndSelects) {
  NEED_TMUX();
  Pane pane(around("\"$PICK_SIM\" " + menu_bat()));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for("Page 1  Tools")) << pane.last();
  EXPECT_TRUE(pane.wait_for_cursor_on("Editor")) << pane.last();
  // Down, Right, Ctrl+Left on the two columns of page 1.
  pane.keys("Down");
  EXPECT_TRUE(pane.wait_for_cursor_on("Calculator")) << pane.last();
  pane.keys("Right");
  EXPECT_TRUE(pane.wait_for_cursor_on("Disk check")) << pane.last();
  pane.keys("C-Left");
  EXPECT_TRUE(pane.wait_for_cursor_on("Calculator")) << pane.last();
  // Page Down, Page Up, Page Down again: the cursor on each page's first.
  pane.keys("PageDown");
  EXPECT_TRUE(pane.wait_for("Page 2  Games")) << pane.last();
  EXPECT_TRUE(pane.wait_for_cursor_on("Puzzle")) << pane.last();
  pane.keys("PageUp");
  EXPECT_TRUE(pane.wait_for("Page 1  Tools")) << pane.last();
  pane.keys("PageDown");
  EXPECT_TRUE(pane.wait_for_cursor_on("Puzzle")) << pane.last();
  pane.keys("Down");
  EXPECT_TRUE(pane.wait_for_cursor_on("Chess")) << pane.last();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_status("status 0")) << pane.last();
  std::string after = pane.text();
  EXPECT_NE(after.find("pick-sim: the batch file goes on at line 25: CHESS\nstatus 0"),
            std::string::npos)
      << after;
  EXPECT_EQ(after.find("Page 2"), std::string::npos) << "the menu's screen stayed";
  EXPECT_EQ(read_file(temp_dir() + "/after.txt"), read_file(temp_dir() + "/before.txt"));
}

TEST(LiveTmux, EscapeCancels) {
  NEED_TMUX();
  Pane pane(around("\"$PICK_SIM\" --screen esc.screen --console esc.console " + menu_bat()));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for("Page 1  Tools")) << pane.last();
  pane.keys("Down");
  EXPECT_TRUE(pane.wait_for_cursor_on("Calculator")) << pane.last();
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for_status("status 0")) << pane.last();
  EXPECT_NE(pane.last().find("pick-sim: the batch file goes on at line 5: GOTO END\nstatus 0"),
            std::string::npos)
      << pane.last();
  // The records of a live run are the raw console bytes and the PC-9800's
  // screen, which the example's exit sequence has cleared.
  std::string console = read_file(temp_dir() + "/esc.console");
  EXPECT_NE(console.find("\x1b[3;20HPage 1  "), std::string::npos);
  EXPECT_EQ(console.substr(console.size() - 7), "\x1b[m\x1b[2J");
  EXPECT_EQ(read_file(temp_dir() + "/esc.screen"), std::string(25, '\n'));
}

TEST(LiveTmux, NamesFromAPipeThenTheMenuOnTheTerminal) {
  NEED_TMUX();
  Pane pane(around("printf 'nothing\\r\\n' | \"$PICK_SIM\" " + menu_bat()));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for("Page 1  Tools")) << pane.last();
  pane.keys("Down Enter");
  ASSERT_TRUE(pane.wait_for_status("status 0")) << pane.last();
  EXPECT_NE(pane.last().find("pick-sim: the batch file goes on at line 11: CALC\nstatus 0"),
            std::string::npos)
      << pane.last();
}

TEST(LiveTmux, TerminatedMenuLeavesTheTerminalAsItWas) {
  NEED_TMUX();
  // The inner shell's process becomes pick-sim, so its pid is pick-sim's.
  Pane pane(around("sh -c 'echo $$ > pid.txt; exec \"$PICK_SIM\" \"$0\"' " + menu_bat()));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for("Page 1  Tools")) << pane.last();
  pane.keys("Down");  // raw mode is on by now
  ASSERT_TRUE(pane.wait_for_cursor_on("Calculator")) << pane.last();
  pid_t pid = (pid_t)atol(read_file(temp_dir() + "/pid.txt").c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(pane.wait_for_status("status 143")) << pane.last();
  ASSERT_TRUE(pane.wait_for("echoke")) << pane.last();  // the end of stty -a
  std::string after = " " + pane.text();
  for (char& c : after)
    if (c == '\n') c = ' ';
  for (const char* flag : {" icanon ", " echo ", " isig ", " icrnl ", " opost ", " ixon "})
    EXPECT_NE(after.find(flag), std::string::npos) << flag << " is off:" << after;
  EXPECT_EQ(after.find("Page 1"), std::string::npos) << "the menu's screen stayed";
  EXPECT_EQ(pane.format("#{cursor_flag}#{alternate_on}"), "10");
  EXPECT_EQ(read_file(temp_dir() + "/after.txt"), read_file(temp_dir() + "/before.txt"));
}

TEST(LiveTmux, JapaneseTitlesOfTheDPresetAsUtf8) {
  NEED_TMUX();
  Pane pane(around("\"$PICK_SIM\" " + quote(source_path("examples/nihongo.bat"))));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for("ツール")) << pane.last();
  // The page title at column 61; the marks "● " and "◆ " from column 20 and
  // the titles after them at column 23, as on the PC-9800 (tmux gives "●"
  // one column, so the second is blank).
  std::string blanks19(19, ' ');
  EXPECT_TRUE(pane.wait_for(std::string(60, ' ') + "ツール\n")) << pane.last();
  EXPECT_TRUE(pane.wait_for(blanks19 + "●  エディタ\n")) << pane.last();
  EXPECT_TRUE(pane.wait_for(blanks19 + "◆  電卓\n")) << pane.last();
  EXPECT_EQ(pane.last().find("\xef\xbf\xbd"), std::string::npos);  // no U+FFFD
  // -N hides the cursor while the menu runs.
  EXPECT_EQ(pane.format("#{cursor_flag}"), "0");
  pane.keys("Down");
  EXPECT_TRUE(pane.wait_for_cursor_on("電卓")) << pane.last();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_status("status 0")) << pane.last();
  EXPECT_NE(pane.last().find("pick-sim: the batch file goes on at line 11: CALC\n"),
            std::string::npos)
      << pane.last();
  EXPECT_EQ(pane.format("#{cursor_flag}"), "1");
}

// What pick leaves on the screen stays there with --inline: a menu whose
// exit sequence does not clear it.
TEST(LiveTmux, InlineLeavesTheMenuOnTheScreen) {
  NEED_TMUX();
  temp_file("STAYS.BAT", "@ECHO OFF\r\n:PICK = -P :: -J 20,3\r\nPICK\r\nGOTO END\r\n"
                         "::Tools\r\nREM Editor\r\nEDIT\r\n:END\r\n");
  Pane pane(around("printf '\\033[H\\033[2J'; \"$PICK_SIM\" --inline STAYS.BAT"));
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for("Tools")) << pane.last();
  EXPECT_EQ(pane.format("#{alternate_on}"), "0");
  pane.keys("Space");
  ASSERT_TRUE(pane.wait_for_status("status 0")) << pane.last();
  std::string screen = pane.text();  // the screen, not its history
  EXPECT_EQ(line_of(screen, 3), std::string(19, ' ') + "Tools") << screen;
  EXPECT_NE(screen.find("pick-sim: the batch file goes on at line 7: EDIT\n"), std::string::npos)
      << screen;
}

// Whether a terminal is large enough is told before the menu starts: a
// page that it would cut off is named with the size it needs, and the
// menu waits for that size; keys typed meanwhile are dropped, Ctrl-C stops
// pick-sim. The PC-9800 gives the menu 24 rows while its function-key line
// is shown, so 80x24 is enough but for menus that hide that line and use
// row 25.
TEST(LiveTmux, ATooSmallTerminalIsNamedBeforeTheMenu) {
  NEED_TMUX();
  struct Case {
    std::string batch;
    int columns, rows;
    std::string note;  // the first line of the note, or "" for none
    std::string first_page;  // text of the menu's first page
  } cases[] = {
      {menu_bat(), 80, 24, "", "Page 1  Tools"},
      {tall_bat(""), 80, 24, "", "(1)Short"},  // the function-key line stays: 24 rows
      {tall_bat("-N "), 80, 24,
       "pick-sim: page 2 of the menu needs a terminal of 67x25, this one is 80x24;", "(1)Short"},
      {tall_bat("-N "), 80, 25, "", "(1)Short"},
      {menu_bat(), 60, 20, "", "Page 1  Tools"},
      // "Leave the menu" on page 3 ends in column 58; the note wraps here.
      {menu_bat(), 56, 20, "pick-sim: page 3 of the menu needs a terminal of 58x7", "Page 1  Tools"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch + " in " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
    Pane pane(around("\"$PICK_SIM\" " + c.batch), c.columns, c.rows);
    ASSERT_TRUE(pane.started());
    if (!c.note.empty()) {
      ASSERT_TRUE(pane.wait_for(c.note)) << pane.last();
      EXPECT_NE(pane.last().find("make it larger, or press Ctrl-C to stop"), std::string::npos)
          << pane.last();
      // Space would choose the first entry; it is dropped. The note of the
      // next size, still too small, shows that the menu is still waiting.
      pane.keys("Space");
      pane.resize(c.columns - 1, c.rows);
      ASSERT_TRUE(pane.wait_for("this one is " + std::to_string(c.columns - 1) + "x" +
                                std::to_string(c.rows)))
          << pane.last();
      EXPECT_EQ(pane.last().find(c.first_page), std::string::npos) << pane.last();
      pane.resize(80, 25);
    }
    ASSERT_TRUE(pane.wait_for(c.first_page)) << pane.last();
    pane.keys("Escape");
    ASSERT_TRUE(pane.wait_for_status("status 0")) << pane.last();
    EXPECT_NE(pane.last().find(": GOTO END\nstatus 0"), std::string::npos) << pane.last();
    if (c.note.empty()) EXPECT_EQ(pane.last().find(NEEDS), std::string::npos) << pane.last();
  }
}

TEST(LiveTmux, CtrlCStopsTheWaitForRoom) {
  NEED_TMUX();
  Pane pane(around("\"$PICK_SIM\" " + tall_bat("-N ")), 80, 24);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for("or press Ctrl-C to stop")) << pane.last();
  pane.keys("C-c");
  ASSERT_TRUE(pane.wait_for_status("status 125")) << pane.last();
  EXPECT_NE(pane.last().find("pick-sim: stopped: the terminal is too small for the menu\n"),
            std::string::npos)
      << pane.last();
  ASSERT_TRUE(pane.wait_for("echoke")) << pane.last();  // the end of stty -a
  EXPECT_EQ(read_file(temp_dir() + "/after.txt"), read_file(temp_dir() + "/before.txt"));
}

// A terminal made large enough starts the waiting menu; one made too small
// while the menu runs shows the size note instead of a garbled menu, and
// made large again it draws the menu again where it belongs, whatever the
// terminal kept.
TEST(LiveTmux, AResizeStartsTheMenuAndDrawsItAgain) {
  NEED_TMUX();
  Pane pane(around("\"$PICK_SIM\" " + tall_bat("-N ")), 80, 24);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.wait_for(NEEDS)) << pane.last();
  pane.resize(80, 25);
  ASSERT_TRUE(pane.wait_for("(1)Short")) << pane.last();
  pane.keys("PageDown");
  ASSERT_TRUE(pane.wait_for("(2)Long")) << pane.last();
  EXPECT_TRUE(pane.wait_for_cursor_on("E1")) << pane.last();
  // Narrowed and shortened: the note, alone on the screen.
  pane.resize(30, 6);
  ASSERT_TRUE(pane.wait_until([](const std::string& t) {
    return line_of(t, 1) == "pick-sim: page 1 of the menu n";
  })) << pane.last();
  EXPECT_EQ(pane.last().find("E1"), std::string::npos) << pane.last();
  pane.resize(80, 25);
  EXPECT_TRUE(pane.wait_until([](const std::string& t) {
    return line_of(t, 1) == std::string(59, ' ') + "(2)Long" &&
           line_of(t, 7) == std::string(19, ' ') + "E1" &&
           line_of(t, 25) == std::string(19, ' ') + "E10";
  })) << pane.last();
  EXPECT_TRUE(pane.wait_for_cursor_on("E1")) << pane.last();  // the attributes too
  pane.keys("Down Enter");
  ASSERT_TRUE(pane.wait_for_status("status 0")) << pane.last();
  EXPECT_NE(pane.last().find("pick-sim: the batch file goes on at line 12: GOTO END"),
            std::string::npos)
      << pane.last();
}

}  // namespace
