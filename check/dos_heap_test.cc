// The DOS heap through pick-sim's model of it, which runs platform/dos's own
// allocator (platform/block_heap.h): lasting blocks from the top without a
// header, the others from the bottom behind one word, released last-in
// first-out, and memory exhausted where the two meet.
#include "check/dos_heap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sim::HeapEvent;

// A build whose heap holds 256 bytes, with 2-byte pointers.
const sim::DosBuild SMALL = {"SMALL.EXE", (uint16_t)(sim::dos_heap_end() - 256), 2, 18, 32};

HeapEvent text(size_t block, uint16_t bytes, bool lasting) {
  return {HeapEvent::TEXT, false, block, bytes, lasting};
}
HeapEvent release(size_t block) { return {HeapEvent::TEXT, true, block, 0, false}; }

TEST(DosHeap, BothEndsMeet) {
  const struct {
    const char* what;
    std::vector<HeapEvent> events;
    bool fits;
    size_t failed;  // the event that does not fit
    uint32_t peak;
  } cases[] = {
      {"lasting blocks need no header", {text(0, 128, true), text(1, 128, true)}, true, 0, 256},
      {"one byte more", {text(0, 128, true), text(1, 129, true)}, false, 1, 128},
      {"a header word and an even size", {text(0, 200, true), text(1, 53, false)}, true, 0, 256},
      {"odd sizes are made even", {text(0, 200, true), text(1, 54, false), text(2, 1, true)},
       false, 2, 256},
      {"lasting blocks start at the pointer's alignment",
       {text(0, 1, true), text(1, 1, true), text(2, 253, true)}, false, 2, 4},
      {"released last, taken back", {text(0, 100, false), release(0), text(1, 254, false)},
       true, 0, 256},
      {"released below the top, kept until the top goes",
       {text(0, 100, false), text(1, 100, false), release(0), text(2, 100, false)}, false, 3,
       204},
      {"then both",
       {text(0, 100, false), text(1, 100, false), release(0), release(1), text(2, 254, false)},
       true, 0, 256},
      {"records at the build's sizes",
       {{HeapEvent::ENTRY, false, 0, 10, true}, {HeapEvent::PAGE, false, 1, 0, false},
        {HeapEvent::WORDS, false, 2, 0, false}},
       false, 2, 28 + 34},
  };
  for (const auto& c : cases) {
    sim::HeapOutcome o = sim::replay_heap(SMALL, c.events);
    EXPECT_EQ(o.fits, c.fits) << c.what;
    if (!c.fits) EXPECT_EQ(o.failed_event, c.failed) << c.what;
    EXPECT_EQ(o.peak, c.peak) << c.what;
    EXPECT_EQ(o.room, 256u) << c.what;
  }
}

}  // namespace
