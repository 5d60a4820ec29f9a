// The findings of pick-sim --check: every kind, its severity and its texts
// in English and Japanese, and the report's line for one finding.
#pragma once

#include <string>
#include <vector>

namespace sim {

enum Severity { WARNING, ERROR };

enum Kind {
  UTF8_TEXT,
  NOT_SJIS,
  LF_ONLY,
  CR_ONLY,
  LAST_LINE_RUNS_PICK,
  LAST_LINE_GOTO,
  CTRL_Z_INSIDE,
  LONG_LINE,
  RUNS_ON,
  RUNS_ON_AFTER_EXIT,
  RUNS_INTO_PICK,
  RUNS_INTO_PICK_AFTER_EXIT,
  NO_LABEL,
  NO_LABEL_LONG_NAME,
  NO_LABEL_NAME_ENDS,
  GOTO_ELSEWHERE_LONG_NAME,
  GOTO_ELSEWHERE_NAME_ENDS,
  TWO_LABELS,
  TWO_LABELS_8,
  TITLE_CUT,
  PAGE_TITLE_CUT,
  LONG_TITLE_LINE,
  OVERLAPS,
  PAST_RIGHT_EDGE,
  BELOW_SCREEN,
  PAGE_SPLIT,
  EMPTY_PAGE_TITLE,
  OPTION_LINE_WITHOUT_EQUALS,
  OPTIONS_IGNORED,
  LONG_OPTION_LINE_LOSES,
  LONG_OPTION_LINE_CUTS,
  OPTION_REFUSED,
  NO_TITLES,
  PICK_ENDS,
  OUT_OF_MEMORY_READING,
  OUT_OF_MEMORY_PLACING,
};

struct Finding {
  long line;  // from 1; 0 for the file as a whole
  Kind kind;
  std::vector<std::string> args;  // "%1" to "%9" of the texts
};

Severity severity_of(Kind kind);

// One line of the report: "PATH:LINE: error: reason; what to do", in
// Japanese with japanese set.
std::string format_finding(const std::string& path, const Finding& finding, bool japanese);

}  // namespace sim
