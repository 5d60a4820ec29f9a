// The heap of the DOS builds, modelled on the host: blocks handed out and
// released in the order a run did it, at the sizes the DOS builds' own
// records have, through the same allocator as platform/dos/process.cc. It
// tells pick-sim --check whether PICK.EXE and PICK386.EXE hold a menu.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace sim {

// What the heap of one DOS build is made of.
struct DosBuild {
  const char* name;        // "PICK.EXE"
  uint16_t heap_start;     // the end of its BSS: where the first block goes
  uint16_t pointer_size;   // a near pointer's bytes
  uint16_t entry_size;     // sizeof(MenuEntry) there
  uint16_t page_size;      // sizeof(MenuPage) there
};

// PICK.EXE and PICK386.EXE, as their link maps give them.
extern const DosBuild DOS_BUILDS[2];

// The heap ends this far below the segment's end, 10000h (the stack's room).
constexpr uint32_t DOS_HEAP_END = 0x10000 - 0x1800;

// One event of a run's heap: a block handed out (size as the host asked
// for it, what it is) or released.
struct HeapEvent {
  enum Kind { TEXT, ENTRY, PAGE, WORDS } kind;  // a block of bytes, or a record
  bool release;
  size_t block;     // the block's number: the index of the event that made it
  uint16_t bytes;   // TEXT: the bytes asked for
  long entry;       // ENTRY of the menu: its number from 1 among the menu's entries; else 0
  long placed;      // the cursor address of this menu entry (it is laid out); else 0
};

struct HeapOutcome {
  bool fits;             // every block was handed out
  size_t failed_event;   // the first block that did not fit, when !fits
  uint32_t peak;         // the most bytes in use, headers included
  uint32_t room;         // the bytes between the heap's start and its end
};

HeapOutcome replay_heap(const DosBuild& build, const std::vector<HeapEvent>& events);

}  // namespace sim
