// The simulated machine's state, shared by the files of platform/sim and
// nobody else: the machine a run was booted with, the memory image, the
// records of what the program did, and the cursors into the key script.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sim/sim.h"

namespace sim {
namespace detail {

enum : uint32_t {
  MEMORY_SIZE = 0x100000,  // 1 MiB, addresses wrap inside it
  PAGE_SHIFT = 8,          // pages of 256 bytes, as boot clears them
  PAGE_COUNT = MEMORY_SIZE >> PAGE_SHIFT,
};

struct State {
  Machine machine;
  std::vector<uint8_t> memory = std::vector<uint8_t>(MEMORY_SIZE);
  // The image is zero but in the pages listed in touched (all of them once
  // memory() handed it out): a boot clears only those, so a run costs what
  // it writes, not 1 MiB.
  std::vector<uint8_t> page_touched = std::vector<uint8_t>(PAGE_COUNT);
  std::vector<uint16_t> touched;
  bool all_touched = false;
  uint16_t own_psp = 0;          // the program's PSP segment
  uint16_t batch_segment = 0;    // the batch block, whatever the fault
  uint16_t position_offset = 0;  // of the batch position inside the block

  std::string console;
  std::string out, err;  // captured standard output and error
  std::vector<InterruptCall> calls;
  std::vector<MemoryWrite> writes;
  std::vector<BreakWrite> break_writes;
  std::vector<KeyTableCall> key_table_calls;
  uint8_t roll_keys[2][6] = {};
  uint8_t break_state = 1;
  bool signal_ignored = false;
  bool stdin_reopened = false;
  long long heap_used = 0;
  long file_reads = 0;
  std::vector<LineRead> lines_read;
  std::vector<BlockRecord> blocks;
  std::string released_bytes;
  std::unordered_map<const void*, uint16_t> block_sizes;  // the blocks alive, handed out since the boot
  int16_t exit_code = -1;

  size_t next_key = 0;                      // index into machine.keys
  std::vector<size_t> next_answer;          // per interrupt number
  long used_up_calls = 0;                   // in a row, no key delivered since

  Host* host = nullptr;  // kept over boot
};

State& state();

// Zero again the pages of the image written since the last boot; none is
// touched then.
void clear_touched_pages();

// Ends the run as pick-sim's own doing: "pick-sim: keys ran out" on the real
// standard error (after the host gave its terminal back; not with
// own_words off), status 125.
[[noreturn]] void keys_ran_out();

}  // namespace detail
}  // namespace sim
