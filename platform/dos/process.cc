// The process side of both DOS builds: dos_start, which the start-up code
// (start_386.asm, start_8086.asm) calls; the program path and the
// environment from the environment block, the command tail, the heap inside
// the program's one segment, Ctrl-C and the exit.
#include "platform/dos/dos.h"
#include "platform/block_heap.h"
#include "platform/platform.h"

extern "C" {
// Bounds of the static constructor table and of the BSS (the link, or the
// 8086 start-up, which has no constructors to run).
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
extern char __bss_end[];
NORETURN void dos_start();
}

namespace {

const uint16_t PATH_SIZE = 128;      // program path: DOS allows 67 + name
const uint16_t ENVIRONMENT_LIMIT = 0x8000;  // DOS's largest environment

char path[PATH_SIZE];

// The environment block's segment (PSP 2Ch).
uint16_t environment_segment() {
  uint16_t psp = dos::psp_segment();
  return (uint16_t)(dos::far_read_byte(psp, 0x2C) | (uint16_t)dos::far_read_byte(psp, 0x2D) << 8);
}

// The offset just past the NUL that ends the string at (segment, at); the
// search stops at the largest environment.
uint16_t past_string(uint16_t segment, uint16_t at) {
  while (at < ENVIRONMENT_LIMIT && dos::far_read_byte(segment, at) != 0) ++at;
  return (uint16_t)(at + 1);
}

// After the variables ("NAME=value" strings ended by an empty one) DOS 3 and
// later put a word count and the full path of the program file.
inline void copy_program_path() {
  uint16_t segment = environment_segment();
  path[0] = '\0';
  if (segment == 0) return;
  uint16_t at = 0;
  while (at < ENVIRONMENT_LIMIT && dos::far_read_byte(segment, at) != 0)
    at = past_string(segment, at);
  ++at;  // the NUL that ends the list
  // An empty environment may come as two NULs (DOSBox lays it out so); the
  // word count of 1 then stands one byte later.
  if (at == 1 && dos::far_read_byte(segment, 1) == 0 && dos::far_read_byte(segment, 2) == 1 &&
      dos::far_read_byte(segment, 3) == 0)
    at = 2;
  at = (uint16_t)(at + 2);  // the word count
  if (at >= ENVIRONMENT_LIMIT) return;
  uint16_t n = 0;
  for (; n < PATH_SIZE - 1; ++n) {
    uint8_t b = dos::far_read_byte(segment, (uint16_t)(at + n));
    if (b == 0) break;
    path[n] = (char)b;
  }
  path[n] = '\0';
}

// The segment's words, for the heap's bookkeeping.
struct NearWords {
  static uint16_t word(uint16_t at) { return *(const uint16_t*)(uintptr_t)at; }
  static void set_word(uint16_t at, uint16_t value) { *(uint16_t*)(uintptr_t)at = value; }
};

BlockHeap<NearWords> heap;

}  // namespace

void* platform_alloc(uint16_t size) { return (void*)(uintptr_t)heap.take(size); }

// A near pointer's alignment: the records' fields come out whole.
void* platform_alloc_lasting(uint16_t size) {
  return (void*)(uintptr_t)heap.take_lasting(size, sizeof(void*));
}

void platform_free(void* memory) {
  if (memory != nullptr) heap.release(dos::near_offset(memory));
}

uint16_t span_before(const char* bytes, uint16_t count, uint8_t value) {
  return dos::near_bytes_before(bytes, count, value);
}

void copy_memory(char* destination, const char* source, uint16_t count) {
  dos::near_copy(destination, source, count);
}

const char* program_path() { return path; }

uint16_t read_command_tail(char tail[128]) {
  uint16_t psp = dos::psp_segment();
  uint16_t n = dos::far_read_byte(psp, 0x80);
  if (n > 127) n = 127;
  for (uint16_t i = 0; i < n; ++i) tail[i] = (char)dos::far_read_byte(psp, (uint16_t)(0x81 + i));
  tail[n] = '\0';
  return n;
}

const char* find_environment(const char* name) {
  uint16_t segment = environment_segment();
  if (segment == 0) return NULL;
  uint16_t at = 0;
  while (at < ENVIRONMENT_LIMIT && dos::far_read_byte(segment, at) != 0) {
    // Compare "name=" with the start of this variable.
    uint16_t i = 0;
    while (name[i] != '\0' && dos::far_read_byte(segment, (uint16_t)(at + i)) == (uint8_t)name[i])
      ++i;
    bool match = name[i] == '\0' && dos::far_read_byte(segment, (uint16_t)(at + i)) == '=';
    if (match) {
      uint16_t start = (uint16_t)(at + i + 1);
      uint16_t length = (uint16_t)(past_string(segment, start) - 1 - start);
      char* value = (char*)platform_alloc_lasting((uint16_t)(length + 1));
      if (value == NULL) return NULL;
      for (uint16_t k = 0; k < length; ++k)
        value[k] = (char)dos::far_read_byte(segment, (uint16_t)(start + k));
      value[length] = '\0';
      return value;
    }
    at = past_string(segment, at);
  }
  return NULL;
}

void ignore_interrupt_signal() { dos::set_code_vector(0x23, ignore_ctrl_c); }

namespace {

const uint8_t CRITICAL_ERROR = 0x24;
uint16_t old_critical_error[2];  // offset, segment: the vector found at the start

// pick's own INT 24h handler from the start to the exit.
inline void take_critical_errors() {
  for (uint16_t i = 0; i < 2; ++i)
    old_critical_error[i] =
        (uint16_t)(dos::far_read_byte(0, (uint16_t)(CRITICAL_ERROR * 4 + 2 * i)) |
                   (uint16_t)dos::far_read_byte(0, (uint16_t)(CRITICAL_ERROR * 4 + 2 * i + 1)) << 8);
  dos::set_code_vector(CRITICAL_ERROR, fail_critical_error);
}

}  // namespace

void platform_exit(uint8_t code) {
  // DOS puts the vector of the PSP back too; done here as well, so that it
  // never depends on that.
  dos::set_far_vector(CRITICAL_ERROR, old_critical_error[1], old_critical_error[0]);
  dos::terminate(code);
}

uint8_t dos_major_version() { return (uint8_t)dos::get_version(); }

uint16_t own_psp_segment() { return dos::psp_segment(); }

uint8_t peek_byte(uint16_t segment, uint16_t offset) {
  return dos::far_read_byte(segment, offset);
}

uint16_t bytes_before(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value) {
  return dos::far_bytes_before(segment, offset, count, value);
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
  // The heap ends STACK_RESERVE bytes below the end of the segment's memory,
  // which is at most 10000h: the top fits 16 bits.
  heap.start(dos::near_offset(__bss_end), (uint16_t)(dos::memory_end() - STACK_RESERVE));
  take_critical_errors();
  copy_program_path();
  for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor)
    (*constructor)();
  program_main();
}
