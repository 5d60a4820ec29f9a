// The heap of both DOS builds, over 16-bit offsets in the program's one data
// segment. platform/dos hands its blocks out through it, and pick-sim lays a
// run's blocks out through it to tell whether PICK.EXE and PICK386.EXE hold
// a menu, so the two cannot drift apart.
//
// The room lies between the end of the BSS and STACK_RESERVE bytes below the
// end of the segment. Lasting blocks, which the program never releases (a
// menu's entries, their titles and the layout's strings: nearly all of its
// blocks), are taken from the top of the room downwards with no bookkeeping
// at all. The few blocks that may be released (working buffers, a page and
// its title) are taken from the bottom upwards, each behind a word that
// links the block below it and says whether it was released; the top of
// the heap moves back over every released block at the top, so memory
// released last-in first-out, as the run releases it, is used again.
// Memory is exhausted when the two ends meet.
#pragma once

#include <stdint.h>

// Bytes kept for the stack at the top of the segment: the deepest call
// chain of the core with its line and message buffers, DOS and BIOS calls
// on top, and the user's key interrupt handler, with a margin.
const uint16_t STACK_RESERVE = 0x1800;

// Memory is the segment's words: a type with
//   static uint16_t word(uint16_t at);
//   static void set_word(uint16_t at, uint16_t value);
template <typename Memory>
struct BlockHeap {
  uint16_t heap_break;  // first byte above the blocks that may be released
  uint16_t lasting;     // first byte of the lasting blocks: the room ends here
  uint16_t top_block;   // header of the block that ends at heap_break, 0 for none

  // A header: the offset of the block below (0 for the first), even, with
  // RELEASED in its low bit.
  enum { HEADER = 2, RELEASED = 1 };

  // The room from bottom (the end of the BSS) to top, both even.
  void start(uint16_t bottom, uint16_t top) {
    heap_break = bottom;
    lasting = top < bottom ? bottom : top;
    top_block = 0;
  }

  // The offset of a new block of size bytes that may be released, or 0
  // when there is no room.
  uint16_t take(uint16_t size) {
    uint16_t room = (uint16_t)(lasting - heap_break);
    // Rounded up to keep the headers even.
    if (room < HEADER || (uint16_t)(room - HEADER) < size ||
        (uint16_t)(room - HEADER - size) < (uint16_t)(size & 1))
      return 0;
    uint16_t block = heap_break;
    Memory::set_word(block, top_block);
    top_block = block;
    heap_break = (uint16_t)(block + HEADER + size + (size & 1));
    return (uint16_t)(block + HEADER);
  }

  // The offset of a new lasting block of size bytes, at a multiple of
  // alignment (a power of 2), or 0 when there is no room. It is never
  // released.
  uint16_t take_lasting(uint16_t size, uint16_t alignment) {
    uint16_t room = (uint16_t)(lasting - heap_break);
    if (size > room) return 0;
    // The block's start is rounded down to the alignment.
    uint16_t at = (uint16_t)((lasting - size) & ~(alignment - 1u));
    if (at < heap_break) return 0;
    lasting = at;
    return at;
  }

  // Releases the block at offset memory (one that take gave).
  void release(uint16_t memory) {
    uint16_t block = (uint16_t)(memory - HEADER);
    Memory::set_word(block, (uint16_t)(Memory::word(block) | RELEASED));
    while (top_block != 0 && (Memory::word(top_block) & RELEASED) != 0) {
      heap_break = top_block;
      top_block = (uint16_t)(Memory::word(top_block) & ~RELEASED);
    }
  }
};
