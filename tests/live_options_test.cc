// pick-sim's live-run options without a live menu: the closing line that
// says where the batch file goes on (only when a terminal is at hand and no
// key script is given), --quiet, and --utf8's streams.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_sim.h"

namespace {

std::string menu_bat() { return source_path("examples/menu.bat"); }

SimResult at_terminal(const std::vector<std::string>& args) {
  SimRun run;
  run.args = args;
  run.stdin_terminal = true;
  return run_sim(run);
}

TEST(LiveOptions, ClosingLineAtATerminal) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  };
  std::string last = batch_file("LAST.BAT", "PICK\nREM First\nGOTO END\nREM Last\n");
  const Case cases[] = {
      {{menu_bat(), "calculator"}, "pick-sim: the batch file goes on at line 11: CALC\n"},
      {{menu_bat(), "-Z"}, "pick-sim: the batch file goes on at line 5: GOTO END\n"},
      {{last, "last"}, "pick-sim: the batch file ends\n"},
      {{"--quiet", menu_bat(), "calculator"}, ""},
      // A key script makes the run scripted: byte for byte pick's own output.
      {{"--keys", "Down Enter", menu_bat()}, ""},
  };
  for (const Case& c : cases) {
    SimResult r = at_terminal(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0] << r.err;
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
  // Without a terminal nothing is added either.
  SimResult piped = run_sim({menu_bat(), "calculator"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
}

TEST(LiveOptions, ListingAndMessagesStayDosTextAtATerminal) {
  SimResult r = at_terminal({menu_bat(), "-O", "-y"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("\r\npick-sim: the batch file goes on at line 5: GOTO END\n"),
            std::string::npos)
      << r.err;
  r = at_terminal({menu_bat(), "-O"});
  EXPECT_EQ(r.out.substr(0, 20), "Editor\r\nCalculator\r\n");
}

TEST(LiveOptions, Utf8Streams) {
  std::string nihongo = source_path("examples/nihongo.bat");
  SimResult dos = run_sim({nihongo, "-O"});
  EXPECT_EQ(dos.out, "\x83\x47\x83\x66\x83\x42\x83\x5e\r\n\x93\x64\x91\xec\r\n"
                     "\x83\x70\x83\x59\x83\x8b\r\n\x8f\xab\x8a\xfb\r\n\x8f\x49\x97\xb9\r\n");
  SimResult utf8 = run_sim({"--utf8", nihongo, "-O"});
  EXPECT_EQ(utf8.status, 0);
  EXPECT_EQ(utf8.out, "エディタ\n電卓\nパズル\n将棋\n終了\n");
  // The program's messages too: LF line ends.
  SimResult message = run_sim({"--utf8", nihongo, "-y"});
  EXPECT_EQ(message.status, 1);
  ASSERT_FALSE(message.err.empty());
  EXPECT_EQ(message.err.substr(0, 6), "pick: ");
  EXPECT_EQ(message.err.find('\r'), std::string::npos);
  EXPECT_EQ(message.err.back(), '\n');
}

}  // namespace
