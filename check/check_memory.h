// The heap that PICK.EXE and PICK386.EXE need for a run the check traced.
#pragma once

#include <string>
#include <vector>

#include "menu/model.h"
#include "check/core_trace.h"
#include "check/dos_heap.h"

namespace sim {

// One build's heap over the run.
struct BuildMemory {
  const DosBuild* build;
  HeapOutcome outcome;
  bool reading = false;  // when it runs out: reading the titles, not laying them out
  long entry = 0;        // when it runs out: the entry (from 1) it was reading or laying out
};

// Every build's heap over the traced run, whose model is still in the
// core's globals: entries are the menu's in order; environment_value is
// the value of the options variable pick read, or null; batch_name the
// name the run had its batch file by (the host's path).
std::vector<BuildMemory> dos_memory(const CoreTrace& trace, const std::vector<MenuEntry*>& entries,
                                    const char* environment_value, const std::string& batch_name);

}  // namespace sim
