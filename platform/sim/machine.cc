// The simulated machine's memory: a 1 MiB image addressed as segment:offset,
// laid out at boot the way a resident COMMAND.COM of DOS 3 or DOS 5 leaves
// it while a batch file runs, with the faults pick-sim can ask for.
#include <string.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "platform/sim/state.h"

namespace sim {

namespace detail {

State& state() {
  static State* s = new State;  // never destroyed: platform_exit may run late
  return *s;
}

}  // namespace detail

namespace {

using detail::state;

// Where the structures lie. The arena runs: the interpreter's block, the
// batch block, a program in between (the one that started pick), pick.
enum : uint16_t {
  INTERPRETER_PSP = 0x0800,
  INTERPRETER_PARAGRAPHS = 0x0100,  // 4 KiB resident block
  SIGNATURE_OFFSET = 0x0C31,        // somewhere inside the resident code
  VARIABLE_OFFSET = 0x0462,         // the batch segment variable
  BATCH_SEGMENT = 0x0901,           // its MCB at 0x0900
  BATCH_PARAGRAPHS = 0x0020,        // 512 bytes: room for a 255-byte name
  MIDDLE_PSP = 0x0922,              // MCB at 0x0921
  MIDDLE_PARAGRAPHS = 0x0010,
  PROGRAM_PSP = 0x0933,             // MCB at 0x0932
  PSP_PARENT = 0x16,
  PSP_TAIL = 0x80,
  TAIL_LIMIT = 127,
};

uint32_t linear(uint16_t segment, uint16_t offset) {
  return ((uint32_t)segment * 16 + offset) & (detail::MEMORY_SIZE - 1);
}

void put_byte(uint16_t segment, uint16_t offset, uint8_t value) {
  detail::State& s = state();
  uint32_t address = linear(segment, offset);
  s.memory[address] = value;
  uint32_t page = address >> detail::PAGE_SHIFT;
  if (s.page_touched[page] == 0) {
    s.page_touched[page] = 1;
    s.touched.push_back((uint16_t)page);
  }
}

void put_word(uint16_t segment, uint16_t offset, uint16_t value) {
  put_byte(segment, offset, (uint8_t)value);
  put_byte(segment, (uint16_t)(offset + 1), (uint8_t)(value >> 8));
}

void put_dword(uint16_t segment, uint16_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    put_byte(segment, (uint16_t)(offset + i), (uint8_t)(value >> (8 * i)));
}

void put_bytes(uint16_t segment, uint16_t offset, const void* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    put_byte(segment, (uint16_t)(offset + i), ((const uint8_t*)bytes)[i]);
}

// The memory control block in the paragraph before segment.
void put_mcb(uint16_t segment, char type, uint16_t owner, uint16_t paragraphs) {
  put_byte((uint16_t)(segment - 1), 0, (uint8_t)type);
  put_word((uint16_t)(segment - 1), 1, owner);
  put_word((uint16_t)(segment - 1), 3, paragraphs);
}

// A minimal PSP: INT 20h at offset 0, the parent, an empty command tail.
void put_psp(uint16_t segment, uint16_t parent) {
  put_byte(segment, 0, 0xCD);
  put_byte(segment, 1, 0x20);
  put_word(segment, PSP_PARENT, parent);
  put_byte(segment, PSP_TAIL, 0);
  put_byte(segment, PSP_TAIL + 1, '\r');
}

struct Layout {
  const uint8_t* code;       // the signature and what follows up to the word
  uint16_t word_distance;    // from the signature's first byte
  uint16_t position_offset;  // in the batch block
  uint16_t name_offset;
};

// Signature, filler, then "mov es, cs:[variable]": the word the core reads.
const uint8_t DOS3_CODE[] = {0xB4, 0x0D, 0xCD, 0x21, 0x2E, 0x8E, 0x06};
const uint8_t DOS5_CODE[] = {0xBB, 0x04, 0x00, 0xB4, 0x48, 0xCD, 0x21, 0x72, 0x08,
                             0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x2E, 0x8E, 0x06};

// Parameters of the DOS 3.30 block: ten words, one per %0 to %9, 0xFFFF
// for none. They lie where the older block holds the name.
enum : uint16_t { DOS330_PARAMETERS = 11, DOS330_PARAMETER_COUNT = 10 };

Layout layout_for(int dos_version, bool dos330_block) {
  if (dos_version == 3 && dos330_block) return {DOS3_CODE, 7, 7, 31};
  if (dos_version == 3) return {DOS3_CODE, 7, 1, 25};
  return {DOS5_CODE, 18, 8, 32};  // 4, 6 and the rest look like DOS 5
}

// As COMMAND.COM 4.00 keeps them after the name: %0 (the batch file as
// named) and the arguments, each ended by a carriage return, their offsets
// in the parameter words. With seven arguments and more the word at 25,
// where the older block has its name, holds such an offset.
void lay_out_parameters(const Machine& m, size_t at) {
  std::vector<std::string> texts(1, m.batch_name);
  texts.insert(texts.end(), m.batch_arguments.begin(), m.batch_arguments.end());
  for (size_t i = 0; i < texts.size() && i < DOS330_PARAMETER_COUNT; ++i) {
    if (at + texts[i].size() + 1 > BATCH_PARAGRAPHS * 16u) break;
    put_word(BATCH_SEGMENT, (uint16_t)(DOS330_PARAMETERS + 2 * i), (uint16_t)at);
    put_bytes(BATCH_SEGMENT, (uint16_t)at, texts[i].data(), texts[i].size());
    at += texts[i].size();
    put_byte(BATCH_SEGMENT, (uint16_t)at++, '\r');
  }
}

void lay_out(const Machine& m) {
  const Layout layout = layout_for(m.dos_version, m.dos330_block);

  // The interpreter: its own parent, its block's size in its MCB.
  put_mcb(INTERPRETER_PSP, 'M', INTERPRETER_PSP, INTERPRETER_PARAGRAPHS);
  put_psp(INTERPRETER_PSP, INTERPRETER_PSP);
  if (m.fault != Fault::no_signature)
    put_bytes(INTERPRETER_PSP, SIGNATURE_OFFSET, layout.code, layout.word_distance);
  put_word(INTERPRETER_PSP, (uint16_t)(SIGNATURE_OFFSET + layout.word_distance),
           VARIABLE_OFFSET);
  put_word(INTERPRETER_PSP, VARIABLE_OFFSET,
           m.fault == Fault::no_batch ? 0 : BATCH_SEGMENT);

  // The batch block: owned by the interpreter, holding position and name.
  put_mcb(BATCH_SEGMENT, m.fault == Fault::z_block ? 'Z' : 'M',
          m.fault == Fault::foreign_owner ? MIDDLE_PSP : INTERPRETER_PSP,
          BATCH_PARAGRAPHS);
  if (m.dos_version == 3 && m.dos330_block)
    for (uint16_t i = 0; i < DOS330_PARAMETER_COUNT; ++i)
      put_word(BATCH_SEGMENT, (uint16_t)(DOS330_PARAMETERS + 2 * i), 0xFFFF);
  put_dword(BATCH_SEGMENT, layout.position_offset, m.batch_position);
  size_t room = BATCH_PARAGRAPHS * 16 - layout.name_offset - 1;
  size_t n = m.batch_name.size() < room ? m.batch_name.size() : room;
  put_bytes(BATCH_SEGMENT, layout.name_offset, m.batch_name.data(), n);
  put_byte(BATCH_SEGMENT, (uint16_t)(layout.name_offset + n), 0);
  if (m.dos_version == 3 && m.dos330_block) lay_out_parameters(m, layout.name_offset + n + 1);

  // The program that started pick, then pick. Without an interpreter the
  // two name each other, so the chain never ends in a self-parent.
  put_mcb(MIDDLE_PSP, 'M', MIDDLE_PSP, MIDDLE_PARAGRAPHS);
  put_psp(MIDDLE_PSP, m.fault == Fault::no_interpreter ? PROGRAM_PSP : INTERPRETER_PSP);
  put_mcb(PROGRAM_PSP, 'Z', PROGRAM_PSP, (uint16_t)(0xA000 - PROGRAM_PSP));
  put_psp(PROGRAM_PSP, MIDDLE_PSP);

  // The command tail as DOS stores it: length, bytes, carriage return.
  size_t tail = m.tail.size() < (size_t)TAIL_LIMIT ? m.tail.size() : (size_t)TAIL_LIMIT;
  put_byte(PROGRAM_PSP, PSP_TAIL, (uint8_t)tail);
  put_bytes(PROGRAM_PSP, PSP_TAIL + 1, m.tail.data(), tail);
  put_byte(PROGRAM_PSP, (uint16_t)(PSP_TAIL + 1 + tail), '\r');

  // What tells a PC-9800 from a PC/AT: INT DCh's vector (into NEC's IO.SYS
  // at segment 60h), or the PC/AT BIOS's date.
  if (m.pc98)
    put_dword(0, 0xDC * 4, 0x00600A12);
  else
    put_bytes(0xF000, 0xFFF5, "12/25/90", 8);

  state().own_psp = PROGRAM_PSP;
  state().batch_segment = BATCH_SEGMENT;
  state().position_offset = layout.position_offset;
}

}  // namespace

namespace detail {

void clear_touched_pages() {
  State& s = state();
  if (s.all_touched) {
    memset(s.memory.data(), 0, MEMORY_SIZE);
    memset(s.page_touched.data(), 0, PAGE_COUNT);
  } else {
    for (uint16_t page : s.touched) {
      memset(&s.memory[(uint32_t)page << PAGE_SHIFT], 0, 1u << PAGE_SHIFT);
      s.page_touched[page] = 0;
    }
  }
  s.touched.clear();
  s.all_touched = false;
}

}  // namespace detail

void boot(const Machine& machine) {
  detail::State& s = state();
  s.machine = machine;
  detail::clear_touched_pages();
  s.console.clear();
  s.out.clear();
  s.err.clear();
  s.calls.clear();
  s.writes.clear();
  s.break_writes.clear();
  s.key_table_calls.clear();
  memcpy(s.roll_keys, machine.roll_keys, sizeof s.roll_keys);
  s.break_state = machine.break_state;
  s.signal_ignored = false;
  s.stdin_reopened = false;
  s.heap_used = 0;
  s.file_reads = 0;
  s.lines_read.clear();
  s.blocks.clear();
  s.released_bytes.clear();
  s.block_sizes.clear();
  s.exit_code = -1;
  s.next_key = 0;
  s.next_answer.assign(256, 0);
  s.used_up_calls = 0;
  lay_out(machine);
}

const std::string& console_bytes() { return state().console; }
const std::string& stdout_bytes() { return state().out; }
const std::string& stderr_bytes() { return state().err; }
const std::vector<InterruptCall>& interrupt_calls() { return state().calls; }
const std::vector<MemoryWrite>& memory_writes() { return state().writes; }
const std::vector<BreakWrite>& break_writes() { return state().break_writes; }
uint8_t break_state() { return state().break_state; }
const std::vector<LineRead>& lines_read() { return state().lines_read; }
const std::vector<BlockRecord>& block_records() { return state().blocks; }
const std::string& released_bytes() { return state().released_bytes; }
int16_t exit_code() { return state().exit_code; }
bool interrupt_signal_ignored() { return state().signal_ignored; }
const std::vector<KeyTableCall>& key_table_calls() { return state().key_table_calls; }

std::string roll_key(int which) {
  const uint8_t* entry = state().roll_keys[which];
  size_t n = 0;
  while (n < 6 && entry[n] != 0) ++n;
  return std::string((const char*)entry, n);
}
long file_reads() { return state().file_reads; }
std::vector<uint8_t>& memory() {
  detail::State& s = state();
  s.all_touched = true;  // whoever holds the image may write anywhere in it
  return s.memory;
}

uint32_t batch_block_address() { return linear(state().batch_segment, 0); }

MemoryMap memory_map() {
  const detail::State& s = state();
  return {(uint16_t)(INTERPRETER_PSP - 1), s.own_psp, s.batch_segment, s.position_offset};
}

std::vector<std::pair<uint32_t, std::string>> memory_regions() {
  const detail::State& s = state();
  std::vector<uint16_t> pages = s.touched;
  if (s.all_touched) {
    pages.clear();
    for (uint32_t page = 0; page < detail::PAGE_COUNT; ++page) pages.push_back((uint16_t)page);
  }
  std::sort(pages.begin(), pages.end());
  std::vector<std::pair<uint32_t, std::string>> regions;
  const uint32_t page_size = 1u << detail::PAGE_SHIFT;
  for (size_t i = 0; i < pages.size();) {
    size_t end = i + 1;
    while (end < pages.size() && pages[end] == pages[end - 1] + 1) ++end;
    uint32_t from = (uint32_t)pages[i] << detail::PAGE_SHIFT;
    regions.push_back({from, std::string((const char*)&s.memory[from], (end - i) * page_size)});
    i = end;
  }
  return regions;
}

uint32_t batch_position() {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 |
            peek_byte(state().batch_segment, (uint16_t)(state().position_offset + i));
  return value;
}

}  // namespace sim

uint8_t dos_major_version() { return (uint8_t)sim::detail::state().machine.dos_version; }

uint16_t own_psp_segment() { return sim::detail::state().own_psp; }

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
  return sim::detail::state().memory[sim::linear(segment, offset)];
}

// memchr over the stretches that wrap neither at 64 KiB of offset nor at
// the end of the image: what the byte-by-byte search through peek_byte
// would find.
uint16_t bytes_before(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value) {
  const uint8_t* memory = sim::detail::state().memory.data();
  uint32_t n = 0;
  while (n < count) {
    uint16_t at = (uint16_t)(offset + n);
    uint32_t address = sim::linear(segment, at);
    uint32_t run = count - n;
    if (run > 0x10000u - at) run = 0x10000u - at;
    if (run > sim::detail::MEMORY_SIZE - address) run = sim::detail::MEMORY_SIZE - address;
    const void* found = memchr(memory + address, value, run);
    if (found != nullptr) return (uint16_t)(n + ((const uint8_t*)found - (memory + address)));
    n += run;
  }
  return count;
}

void poke_dword(uint16_t segment, uint16_t offset, uint32_t value) {
  sim::put_dword(segment, offset, value);
  sim::detail::state().writes.push_back({segment, offset, value});
}
