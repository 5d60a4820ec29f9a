// What the check reads of pick's run from the simulated machine's record:
// each line's kind, the page it began, the title it gave, the markers it
// was read with (those an option line further down sets are not yet in
// force), and the rest of a long line as a reading of its own.
#include "check/core_trace.h"

#include <string>

#include <gtest/gtest.h>

#include "menu/model.h"

namespace {

// Every step as "LINE:KIND", KIND one of - (nothing of pick's), O (an
// option line), E (an entry: +new page, its title, the title marker) or P
// (a page title: +new page, the title, the page marker), then the exit.
std::string steps_of(const std::string& bytes, const std::string& tail = "") {
  sim::Machine m;
  m.batch_name = "C:\\MENU.BAT";
  m.tail = tail;
  m.environment_from_process = false;
  sim::CoreTrace trace;
  sim::run_traced(m, bytes, &trace);
  std::string out;
  for (const sim::LineStep& s : trace.steps) {
    long line = 1;
    for (int32_t i = 0; i < s.offset && i < (int32_t)bytes.size(); ++i) line += bytes[(size_t)i] == '\n';
    out += std::to_string(line) + ":";
    switch (s.kind) {
      case sim::OTHER_LINE: out += "-"; break;
      case sim::OPTION_LINE: out += "O"; break;
      case sim::ENTRY_LINE:
        out += std::string("E") + (s.new_page ? "+" : "") + "[" + s.entry->title + "|" + s.title_marker + "]";
        break;
      case sim::PAGE_TITLE_LINE:
        out += std::string("P") + (s.new_page ? "+" : "") + "[" + s.page_title + "|" + s.page_marker + "]";
        break;
    }
    out += " ";
  }
  return out + "exit " + std::to_string(trace.exit_code);
}

TEST(CoreTrace, WhatEachLineDid) {
  const struct {
    std::string bytes, tail, steps;
  } cases[] = {
      {"PICK\r\nREM A\r\nGOTO E\r\nREM B\r\n:E\r\n", "",
       "1:- 2:E[A|REM ] 3:- 4:E[B|REM ] exit 125"},
      // A title begins a page after entries and renames one without them;
      // a full page (-r 1 -c 1) is closed before the entry after it.
      {"PICK\r\n::One\r\nREM A\r\n::Two\r\n::Three\r\nREM B\r\nREM C\r\n:E\r\n", " -P :: -r 1 -c 1",
       "1:- 2:P[One|::] 3:E[A|REM ] 4:P+[Two|::] 5:P[Three|::] 6:E[B|REM ] 7:E+[C|REM ] exit 125"},
      // The markers an option line sets hold from the line after it, and
      // only there: those of the lines above come from a run up to them.
      {"PICK\r\nREM A\r\n:PICK = -T '** '\r\n** B\r\nREM C\r\n:PICK = -P '=='\r\n==P\r\n** D\r\n", "",
       "1:- 2:E[A|REM ] 3:O 4:E[B|** ] 5:- 6:O 7:P+[P|==] exit 125"},
      // An option line as the last line read: the run ends without another
      // reading, and the markers above it are still those before it.
      {"PICK\r\nREM A\r\n:PICK = -T '** '\r\n", "", "1:- 2:E[A|REM ] exit 125"},
      // The rest of a long title line is a reading of its own, after which
      // the entry is made; a tab of the title is a blank in pick's title.
      {"REM " + std::string(300, 'x') + "\r\nREM \tt\r\n:E\r\n", "",
       "1:- 1:E[" + std::string(251, 'x') + "|REM ] 2:E[ t|REM ] exit 125"},
      // An option error in an option line: no reading after it.
      {"REM A\r\n:PICK = -T x -%\r\nREM B\r\n", "", "1:E[A|REM ] exit 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(steps_of(c.bytes, c.tail), c.steps) << c.bytes;
}

}  // namespace
