// The DOS builds' heap on the host: the allocator of platform/dos/process.cc
// over offsets instead of memory, so that a run's blocks can be laid out as
// PICK.EXE and PICK386.EXE would lay them out.
#include "pick-sim/dos_heap.h"

#include <map>

namespace sim {

// The heap starts (__bss_end) are read from build/dos/PICK.map and
// PICK386.map; the tests dos_memory_edge_* compare them with the maps of
// the build at hand and run both programs at the edge. The
// records: wpp packs them (-zp1) with 2-byte pointers; g++ -m16 aligns them
// with 4-byte pointers.
const DosBuild DOS_BUILDS[2] = {
    {"PICK.EXE", 0x09C0, 2, 18, 32},
    {"PICK386.EXE", 0x45B0, 4, 28, 52},
};

namespace {

const uint16_t HEADER = 4, SPARE_SLACK = 8;
enum State { IN_USE, RELEASED, SPARE };

struct Block {
  uint32_t previous;  // the block below, 0 for none
  uint32_t size;      // after the header, a multiple of 4
  State state;
  uint32_t next_spare;
};

struct Heap {
  std::map<uint32_t, Block> blocks;  // by the header's offset
  uint32_t heap_break, top = 0, spare_list = 0;

  // The header's offset of a new block, or 0 when it does not fit.
  uint32_t allocate(uint32_t size) {
    uint32_t rounded = size < 4 ? 4 : (size + 3) & ~3u;
    if (size > 0xFFFC) return 0;
    if (spare_list != 0) {
      Block& spare = blocks[spare_list];
      if (spare.size >= rounded && spare.size - rounded <= SPARE_SLACK) {
        uint32_t at = spare_list;
        spare_list = spare.next_spare;
        spare.state = IN_USE;
        return at;
      }
    }
    uint32_t room = heap_break < DOS_HEAP_END ? DOS_HEAP_END - heap_break : 0;
    if (room < HEADER || room - HEADER < rounded) return 0;
    uint32_t at = heap_break;
    blocks[at] = Block{top, rounded, IN_USE, 0};
    top = at;
    heap_break += HEADER + rounded;
    return at;
  }

  void release(uint32_t at) {
    Block& block = blocks[at];
    if (at != top) {
      block.next_spare = spare_list;
      spare_list = at;
      block.state = SPARE;
      return;
    }
    block.state = RELEASED;
    while (top != 0) {
      Block& t = blocks[top];
      if (!(t.state == RELEASED || (t.state == SPARE && top == spare_list))) break;
      if (t.state == SPARE) spare_list = t.next_spare;
      heap_break = top;
      uint32_t below = t.previous;
      blocks.erase(top);
      top = below;
    }
  }
};

uint32_t dos_bytes(const DosBuild& build, const HeapEvent& e) {
  switch (e.kind) {
    case HeapEvent::ENTRY: return build.entry_size;
    case HeapEvent::PAGE: return build.page_size;
    case HeapEvent::WORDS: return 256u * build.pointer_size;  // WORD_SLOTS pointers
    case HeapEvent::TEXT: break;
  }
  return e.bytes;
}

}  // namespace

HeapOutcome replay_heap(const DosBuild& build, const std::vector<HeapEvent>& events) {
  Heap heap;
  heap.heap_break = build.heap_start;
  HeapOutcome outcome = {true, 0, 0, DOS_HEAP_END - build.heap_start};
  std::map<size_t, uint32_t> where;  // block number -> header offset
  for (size_t i = 0; i < events.size(); ++i) {
    const HeapEvent& e = events[i];
    if (e.release) {
      auto it = where.find(e.block);
      if (it == where.end()) continue;
      heap.release(it->second);
      where.erase(it);
      continue;
    }
    uint32_t at = heap.allocate(dos_bytes(build, e));
    if (at == 0) {
      outcome.fits = false;
      outcome.failed_event = i;
      return outcome;
    }
    where[e.block] = at;
    if (heap.heap_break - build.heap_start > outcome.peak)
      outcome.peak = heap.heap_break - build.heap_start;
  }
  return outcome;
}

}  // namespace sim
