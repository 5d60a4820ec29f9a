// The heap of the DOS builds, modelled on the host: blocks handed out and
// released in the order a run did it, at the sizes the DOS builds' own
// records have, through the allocator of platform/block_heap.h itself, over
// a copy of the segment. It tells pick-sim --check whether PICK.EXE and
// PICK386.EXE hold a menu.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace sim {

// What the heap of one DOS build is made of. The build writes these figures
// (check/dos_builds.py, from each link's map and each compiler's record
// sizes); only the builds this checkout built are there.
struct DosBuild {
  const char* name;        // "PICK.EXE"
  uint16_t heap_start;     // the end of its BSS: where the first block goes
  uint16_t pointer_size;   // a near pointer's bytes, and a lasting block's alignment
  uint16_t entry_size;     // sizeof(MenuEntry) there
  uint16_t page_size;      // sizeof(MenuPage) there
};

extern const DosBuild DOS_BUILDS[];
extern const size_t DOS_BUILD_COUNT;

// The heap ends this far from the segment's start (the stack's room above).
uint32_t dos_heap_end();

// One event of a run's heap: a block handed out (size as the host asked
// for it, what it is) or released.
struct HeapEvent {
  enum Kind { TEXT, ENTRY, PAGE, WORDS } kind;  // a block of bytes, or a record
  bool release;
  size_t block;     // the block's number: the index of the event that made it
  uint16_t bytes;   // TEXT: the bytes asked for; ENTRY: those of its title
  bool lasting;     // a block that is never released (no header on DOS)
};

struct HeapOutcome {
  bool fits;             // every block was handed out
  size_t failed_event;   // the first block that did not fit, when !fits
  uint32_t peak;         // the most bytes in use, headers included
  uint32_t room;         // the bytes between the heap's start and its end
};

HeapOutcome replay_heap(const DosBuild& build, const std::vector<HeapEvent>& events);

}  // namespace sim
