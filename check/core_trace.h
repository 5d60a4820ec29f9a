// The core's run for the check: pick on the simulated machine, watched at
// every line it reads of the batch file and every block it asks for and
// gives back. The check reads the model and the trace afterwards; nothing
// here judges what it sees.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "menu/model.h"
#include "platform/sim/sim.h"

namespace sim {

// What the model looked like just before pick read from the batch file: a
// line, or the rest of a long one.
struct ReadSnapshot {
  int32_t offset;  // where the read began in the file as stored
  size_t pages;
  MenuPage* page;
  std::string page_title_text;
  long entries;
  long entries_on_page;
  size_t blocks;  // blocks handed out and released so far
  std::string title_marker, page_marker;
};

struct TracedBlock {
  void* block;
  uint16_t size;
  bool release;
  bool lasting;  // never released: no header on DOS
};

struct CoreTrace {
  uint8_t exit_code = 0;
  std::vector<ReadSnapshot> reads;
  std::vector<TracedBlock> blocks;
};

// Runs pick on the machine until it ends, or until it waits for a key (the
// menu has been laid out then), and records the run; pick-sim's own words
// on standard error are kept off the report. The model of the run stays in
// the core's globals until the next run.
void run_traced(const Machine& machine, CoreTrace* trace);

// The pages of the ring; none before the ring was made (an option error of
// the command line ends the run before that).
std::vector<MenuPage*> ring_pages();

}  // namespace sim
