// The core's run for the check: pick on the simulated machine over the batch
// file's bytes, and what the machine recorded of it (every line pick began
// to read, every block it was handed and gave back, its exit) read into
// what pick made of each line. The check reads the model and the steps
// afterwards; nothing here judges what it sees.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "menu/model.h"
#include "platform/sim/sim.h"

namespace sim {

enum LineKind { OTHER_LINE, ENTRY_LINE, OPTION_LINE, PAGE_TITLE_LINE };

// What pick made of one reading: from where it began to read a line, or the
// rest of a long one, to where it began the next.
struct LineStep {
  int32_t offset = 0;  // where the reading began in the file as stored
  LineKind kind = OTHER_LINE;
  MenuEntry* entry = nullptr;       // ENTRY_LINE: the entry it made
  bool new_page = false;            // ENTRY_LINE, PAGE_TITLE_LINE: it began a page
  std::string title_before;         // the current page's title before it
  long entries_on_page_before = 0;  // the current page's entries before it
  std::string page_title;           // PAGE_TITLE_LINE: the title it gave the page
  // ENTRY_LINE, PAGE_TITLE_LINE: the markers in force as it was read.
  std::string title_marker, page_marker;
};

struct CoreTrace {
  uint8_t exit_code = 0;
  std::vector<int32_t> reads;       // where each reading began, in order
  std::vector<LineStep> steps;      // one for each reading but the last
  std::vector<BlockRecord> blocks;  // every block handed out and given back, in order
};

// Runs pick on the machine, with contents as its batch file (a file of the
// machine's own, by the machine's batch name), until it ends or waits for a
// key (the menu has been laid out then), and reads the run's records into
// trace. pick-sim's own words stay off standard error. The model of the run
// stays in the core's globals until the next run.
void run_traced(const Machine& machine, const std::string& contents, CoreTrace* trace);

// The pages of the ring; none before the ring was made (an option error of
// the command line ends the run before that).
std::vector<MenuPage*> ring_pages();

}  // namespace sim
