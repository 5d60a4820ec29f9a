// The heap of both DOS builds, over 16-bit offsets in the program's one data
// segment. platform/dos hands its blocks out through it, and pick-sim lays a
// run's blocks out through it to tell whether PICK.EXE and PICK386.EXE hold
// a menu, so the two cannot drift apart.
//
// The room lies between the end of the BSS and STACK_RESERVE bytes below the
// end of the segment. Blocks that may be released are taken from its bottom
// upwards, each behind a 4-byte header: releasing marks a block, and the top
// of the heap moves back over every marked block at the top, so memory
// released last-in first-out, as the run does with its working buffers, is
// used again; a released block below the top waits on a spare list for a
// request of about its size. Lasting blocks, which the program never
// releases (a menu's entries, titles and the layout's strings: most of its
// blocks), are taken from the top of the room downwards with no header at
// all. Memory is exhausted when the two meet.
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
  uint16_t spare_list;  // header of the last spare block (its first word links
                        // the next), 0 for none

  // A header: the offset of the block below (0 for the first), then the
  // bytes after the header, a multiple of 4, with the block's state in the
  // two low bits.
  enum { HEADER = 4, IN_USE = 0, RELEASED = 1, SPARE = 2, STATE_BITS = 3 };
  // A spare block is taken for a request it exceeds by at most this much.
  enum { SPARE_SLACK = 8 };

  static uint16_t size_of(uint16_t block) { return (uint16_t)(Memory::word(block + 2) & ~STATE_BITS); }
  static uint16_t state_of(uint16_t block) { return (uint16_t)(Memory::word(block + 2) & STATE_BITS); }
  static void set_state(uint16_t block, uint16_t state) {
    Memory::set_word(block + 2, (uint16_t)(size_of(block) | state));
  }

  // The room from bottom (the end of the BSS) to top, both even.
  void start(uint16_t bottom, uint16_t top) {
    heap_break = bottom;
    lasting = top < bottom ? bottom : top;
    top_block = spare_list = 0;
  }

  // The offset of a new block of size bytes, or 0 when there is no room.
  uint16_t take(uint16_t size) {
    // Rounded up to a multiple of 4 in 16 bits, which a size above FFFCh
    // would pass; no such block fits anyway.
    if (size > 0xFFFCu) return 0;
    // Room for the spare list's link, once the block is released.
    uint16_t rounded = size < 4 ? (uint16_t)4 : (uint16_t)((size + 3u) & ~3u);
    uint16_t spare = spare_list;
    if (spare != 0 && size_of(spare) >= rounded &&
        (uint16_t)(size_of(spare) - rounded) <= SPARE_SLACK) {
      spare_list = Memory::word(spare + HEADER);
      set_state(spare, IN_USE);
      return (uint16_t)(spare + HEADER);
    }
    uint16_t room = (uint16_t)(lasting - heap_break);
    if (room < HEADER || (uint16_t)(room - HEADER) < rounded) return 0;
    uint16_t block = heap_break;
    Memory::set_word(block, top_block);
    Memory::set_word(block + 2, rounded);  // IN_USE
    top_block = block;
    heap_break = (uint16_t)(block + HEADER + rounded);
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
    if (block != top_block) {
      Memory::set_word(memory, spare_list);
      spare_list = block;
      set_state(block, SPARE);
      return;
    }
    set_state(block, RELEASED);
    // The top moves back over released blocks, and over spare ones while
    // they are first on the spare list (taken off it as the top passes).
    while (top_block != 0 &&
           (state_of(top_block) == RELEASED ||
            (state_of(top_block) == SPARE && top_block == spare_list))) {
      if (state_of(top_block) == SPARE) spare_list = Memory::word(top_block + HEADER);
      heap_break = top_block;
      top_block = Memory::word(top_block);
    }
  }
};
