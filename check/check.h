// pick-sim --check: what will go wrong with a menu batch file on DOS. The
// file is read by pick's own core on the simulated machine, with the option
// sources a run has (the command tail, the environment, the option line), so
// that the entries, pages and layout are the ones pick makes; the rest is
// what COMMAND.COM makes of the lines.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/sim.h"

namespace sim {

struct CheckRequest {
  std::string path;      // BATCHFILE as given, for the report
  std::string contents;  // its bytes
  Machine machine;       // the run's tail, program, DOS version and environment
  // The names of the files in its folder: a batch file there that a command
  // runs without CALL takes COMMAND.COM away from this one.
  std::vector<std::string> beside;
  bool japanese = false;
};

// The names in the folder of the file at path (names_beside.cc: the one
// place the check looks at a folder).
std::vector<std::string> names_beside(const std::string& path);

// Exit status of a check: nothing found, warnings only, errors.
enum CheckStatus { CHECK_CLEAN = 0, CHECK_WARNINGS = 1, CHECK_ERRORS = 2 };

// Checks the file and writes the report: one line a finding ("FILE:LINE:
// warning: reason; what to do"), then a closing line with the counts and
// the memory the DOS builds need. UTF-8 text with LF line ends. The core runs
// in this process on the simulated machine, over the request's contents: a
// check leaves what pick allocated alive, so that it may read the model.
CheckStatus check_batch_file(const CheckRequest& request, std::string* report);

// True when the locale (LC_ALL, LC_MESSAGES, LANG) is Japanese.
bool japanese_locale();

}  // namespace sim
