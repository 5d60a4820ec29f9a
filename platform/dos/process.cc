// The process side of PICK.EXE: start-up after start.asm, the program path
// and the environment from the environment block, the command tail, the
// heap inside the program's one segment, Ctrl-C and the exit.
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "run/program.h"
#include "run/run.h"

extern "C" {
// Bounds of the static constructor table and of the BSS (pick.ld).
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
extern char __bss_end[];
// INT 23h handler that only returns (interrupts.asm).
void ignore_ctrl_c();
[[noreturn]] void dos_start();
}

namespace {

// Bytes kept for the stack at the top of the segment: the deepest call
// chain of the core with its line and message buffers, DOS and BIOS calls
// on top, and the user's key interrupt handler, with a margin.
constexpr uint16_t STACK_RESERVE = 0x1800;
constexpr uint16_t HEAP_TOP = (uint16_t)(0x10000 - STACK_RESERVE);
constexpr uint16_t PATH_SIZE = 128;      // program path: DOS allows 67 + name
constexpr uint16_t ENVIRONMENT_LIMIT = 0x8000;  // DOS's largest environment

char path[PATH_SIZE];

// The environment block's segment (PSP 2Ch).
uint16_t environment_segment() {
  uint16_t psp = dos::code_segment();
  return (uint16_t)(dos::far_read_byte(psp, 0x2C) | dos::far_read_byte(psp, 0x2D) << 8);
}

// After the variables ("NAME=value" strings ended by an empty one) DOS 3 and
// later put a word count and the full path of the program file.
void copy_program_path() {
  uint16_t segment = environment_segment();
  path[0] = '\0';
  if (segment == 0) return;
  uint16_t at = 0;
  while (at < ENVIRONMENT_LIMIT) {
    if (dos::far_read_byte(segment, at) == 0) break;
    while (at < ENVIRONMENT_LIMIT && dos::far_read_byte(segment, at) != 0) ++at;
    ++at;
  }
  at = (uint16_t)(at + 3);  // the end NUL and the word count
  if (at >= ENVIRONMENT_LIMIT) return;
  uint16_t n = 0;
  for (; n < PATH_SIZE - 1; ++n) {
    uint8_t b = dos::far_read_byte(segment, (uint16_t)(at + n));
    if (b == 0) break;
    path[n] = (char)b;
  }
  path[n] = '\0';
}

// The heap: blocks one after the other from the end of the BSS upwards, each
// behind a 4-byte header. Freeing marks a block; the top of the heap moves
// back over every marked block at the top, so memory released last-in
// first-out, as the run does with its working buffers, is used again.
struct BlockHeader {
  uint16_t previous;  // offset of the block below, 0 for the first
  uint16_t size;      // bytes after the header, even; bit 0 set once released
};

uint16_t heap_break;  // first byte not handed out
uint16_t top_block;   // the block that ends at heap_break, 0 for none

BlockHeader* header_at(uint16_t offset) { return (BlockHeader*)(uintptr_t)offset; }

}  // namespace

void* platform_alloc(uint16_t size) {
  if (heap_break == 0) heap_break = dos::near_offset(__bss_end);
  uint32_t rounded = ((uint32_t)size + 1u) & ~1u;
  uint32_t end = (uint32_t)heap_break + sizeof(BlockHeader) + rounded;
  if (end > HEAP_TOP) return nullptr;
  BlockHeader* block = header_at(heap_break);
  block->previous = top_block;
  block->size = (uint16_t)rounded;
  top_block = heap_break;
  heap_break = (uint16_t)end;
  return block + 1;
}

void platform_free(void* memory) {
  if (memory == nullptr) return;
  BlockHeader* block = (BlockHeader*)memory - 1;
  block->size |= 1;
  while (top_block != 0 && (header_at(top_block)->size & 1) != 0) {
    heap_break = top_block;
    top_block = header_at(top_block)->previous;
  }
}

const char* program_path() { return path; }

uint16_t read_command_tail(char tail[128]) {
  uint16_t psp = dos::code_segment();
  uint16_t n = dos::far_read_byte(psp, 0x80);
  if (n > 127) n = 127;
  for (uint16_t i = 0; i < n; ++i) tail[i] = (char)dos::far_read_byte(psp, (uint16_t)(0x81 + i));
  tail[n] = '\0';
  return n;
}

const char* find_environment(const char* name) {
  uint16_t segment = environment_segment();
  if (segment == 0) return nullptr;
  uint16_t at = 0;
  while (at < ENVIRONMENT_LIMIT && dos::far_read_byte(segment, at) != 0) {
    // Compare "name=" with the start of this variable.
    uint16_t i = 0;
    while (name[i] != '\0' && dos::far_read_byte(segment, (uint16_t)(at + i)) == (uint8_t)name[i])
      ++i;
    bool match = name[i] == '\0' && dos::far_read_byte(segment, (uint16_t)(at + i)) == '=';
    if (match) {
      uint16_t start = (uint16_t)(at + i + 1);
      uint16_t length = 0;
      while (start + length < ENVIRONMENT_LIMIT &&
             dos::far_read_byte(segment, (uint16_t)(start + length)) != 0)
        ++length;
      char* value = (char*)platform_alloc((uint16_t)(length + 1));
      if (value == nullptr) return nullptr;
      for (uint16_t k = 0; k < length; ++k)
        value[k] = (char)dos::far_read_byte(segment, (uint16_t)(start + k));
      value[length] = '\0';
      return value;
    }
    while (at < ENVIRONMENT_LIMIT && dos::far_read_byte(segment, at) != 0) ++at;
    ++at;
  }
  return nullptr;
}

void ignore_interrupt_signal() { dos::set_vector(0x23, dos::near_offset((const void*)&ignore_ctrl_c)); }

void platform_exit(uint8_t code) { dos::terminate(code); }

uint8_t dos_major_version() { return (uint8_t)dos::get_version(); }

uint16_t own_psp_segment() { return dos::code_segment(); }

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
  return dos::far_read_byte(segment, offset);
}

void poke_dword(uint16_t segment, uint16_t offset, uint32_t value) {
  if (offset <= 0xFFFC) {
    dos::far_write_dword(segment, offset, value);
    return;
  }
  // Across the end of the segment the bytes wrap to its start, as 16-bit
  // offsets do.
  for (uint16_t i = 0; i < 4; ++i)
    dos::far_write_byte(segment, (uint16_t)(offset + i), (uint8_t)(value >> (8 * i)));
}

void dos_start() {
  copy_program_path();
  for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor)
    (*constructor)();
  int16_t code = run_program();
  exit_program((uint8_t)code);
}
