// The DOS builds' heap on the host: platform/block_heap.h, the allocator of
// platform/dos/process.cc, over a 64 KiB copy of the segment, so that a
// run's blocks are laid out as PICK.EXE and PICK386.EXE lay them out.
#include "check/dos_heap.h"

#include <map>

#include "base/limits.h"
#include "platform/block_heap.h"

namespace sim {

// Written by the build: a row for each DOS program it linked.
const DosBuild DOS_BUILDS[] = {
#include "dos_builds.inc"
    {nullptr, 0, 0, 0, 0},
};
const size_t DOS_BUILD_COUNT = sizeof DOS_BUILDS / sizeof DOS_BUILDS[0] - 1;

uint32_t dos_heap_end() { return 0x10000 - STACK_RESERVE; }

namespace {

uint8_t segment[0x10000];

struct SegmentWords {
  static uint16_t word(uint16_t at) {
    return (uint16_t)(segment[at] | segment[(uint16_t)(at + 1)] << 8);
  }
  static void set_word(uint16_t at, uint16_t value) {
    segment[at] = (uint8_t)value;
    segment[(uint16_t)(at + 1)] = (uint8_t)(value >> 8);
  }
};

uint16_t dos_bytes(const DosBuild& build, const HeapEvent& e) {
  switch (e.kind) {
    case HeapEvent::ENTRY: return (uint16_t)(build.entry_size + e.bytes);
    case HeapEvent::PAGE: return build.page_size;
    case HeapEvent::WORDS: return (uint16_t)(WORD_SLOTS * build.pointer_size);
    case HeapEvent::TEXT: break;
  }
  return e.bytes;
}

}  // namespace

HeapOutcome replay_heap(const DosBuild& build, const std::vector<HeapEvent>& events) {
  BlockHeap<SegmentWords> heap;
  const uint16_t top = (uint16_t)dos_heap_end();
  heap.start(build.heap_start, top);
  HeapOutcome outcome = {true, 0, 0, (uint32_t)(top - build.heap_start)};
  std::map<size_t, uint16_t> where;  // block number -> offset
  for (size_t i = 0; i < events.size(); ++i) {
    const HeapEvent& e = events[i];
    if (e.release) {
      auto it = where.find(e.block);
      if (it == where.end()) continue;
      heap.release(it->second);
      where.erase(it);
      continue;
    }
    uint16_t at = e.lasting ? heap.take_lasting(dos_bytes(build, e), build.pointer_size)
                            : heap.take(dos_bytes(build, e));
    if (at == 0) {
      outcome.fits = false;
      outcome.failed_event = i;
      return outcome;
    }
    if (!e.lasting) where[e.block] = at;
    uint32_t used = (uint32_t)(heap.heap_break - build.heap_start) + (uint32_t)(top - heap.lasting);
    if (used > outcome.peak) outcome.peak = used;
  }
  return outcome;
}

}  // namespace sim
