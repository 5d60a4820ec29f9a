// The DOS services of dos.h for the 386 PICK386.EXE (g++ -m16): 32-bit
// instructions in real mode with CS = DS = ES = SS, the program's one
// segment. Each asm names only the registers its service changes, which the
// gates below make true. Read through dos.h, which holds each service's
// contract.
#pragma once

#if !defined(PICK_DOS_REAL_MODE) || !defined(__i386__)
#error "platform/dos/dos_386.h belongs to the real-mode DOS build (g++ -m16)"
#endif

#include <stdint.h>

#include "platform/compiler.h"

// Every INT 21h and INT 29h goes through a gate (interrupts_386.asm) that
// keeps the upper halves of the 32-bit registers: the compiler keeps values
// there, and a driver or memory manager hooked into either interrupt may
// change them, as code written for 16-bit callers is entitled to.
extern "C" void dos_int21();
extern "C" void dos_int29();

extern "C" {
// Machine code (interrupts_386.asm): every argument on the stack.
__attribute__((regparm(0))) uint16_t dos_call_interrupt(uint8_t number, uint16_t ax, uint16_t bx,
                                                        uint16_t cx, uint16_t dx);
}

namespace dos {

// The program's segment is all its own (the header asks DOS for all of it).
inline uint32_t memory_end() { return 0x10000; }

inline uint16_t near_offset(const void* pointer) { return (uint16_t)(uintptr_t)pointer; }

inline uint16_t get_version() {
  uint16_t ax;
  asm volatile("calll dos_int21" : "=a"(ax) : "a"((uint16_t)0x3000) : "bx", "cx", "cc");
  return ax;
}

// The program's one segment is its PSP's.
inline uint16_t psp_segment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

// REPNE SCASB and REP MOVSB with 16-bit addressing (SI, DI, CX), as the
// far search below.
inline uint16_t near_bytes_before(const char* bytes, uint16_t count, uint8_t value) {
  uint16_t left = count;
  uint16_t at = near_offset(bytes);
  asm volatile("jcxz 1f\n\trepne scasb %%es:(%%di), %%al\n\tjne 1f\n\tincw %%cx\n1:"
               : "+c"(left), "+D"(at)
               : "a"(value)
               : "cc", "memory");
  return (uint16_t)(count - left);
}

inline void near_copy(char* destination, const char* source, uint16_t count) {
  uint16_t to = near_offset(destination);
  uint16_t from = near_offset(source);
  asm volatile("rep movsb %%ds:(%%si), %%es:(%%di)"
               : "+D"(to), "+S"(from), "+c"(count)
               :
               : "memory");
}

// Far memory goes through FS, so that DS and ES stay the program's.
inline uint8_t far_read_byte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"((uint32_t)offset)
               : "memory");
  return value;
}

inline void far_write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"((uint32_t)offset), "q"(value)
               : "memory");
}

// REPNE SCASB with 16-bit addressing (DI, CX), so that the offset wraps at
// 64 KiB. A match leaves one more in CX than were compared past it.
inline uint16_t far_bytes_before(uint16_t segment, uint16_t offset, uint16_t count,
                                 uint8_t value) {
  uint16_t left = count;
  asm volatile(
      "pushw %%es\n\tmovw %3, %%es\n\tjcxz 1f\n\trepne scasb %%es:(%%di), %%al\n\t"
      "jne 1f\n\tincw %%cx\n1:\tpopw %%es"
      : "+c"(left), "+D"(offset)
      : "a"(value), "r"(segment)
      : "cc", "memory");
  return (uint16_t)(count - left);
}

// One 32-bit store.
inline void far_write_dword(uint16_t segment, uint16_t offset, uint32_t value) {
  asm volatile("movw %w0, %%fs\n\tmovl %2, %%fs:(%1)"
               :
               : "r"(segment), "r"((uint32_t)offset), "r"(value)
               : "memory");
}

inline void fast_console_out(uint8_t byte) {
  asm volatile("calll dos_int29" : : "a"((uint16_t)byte) : "cc");
}

inline int16_t direct_console_input() {
  uint16_t ax;
  bool none;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccz"(none)
               : "a"((uint16_t)0x0600), "d"((uint16_t)0x00FF)
               : "memory");
  return none ? (int16_t)-1 : (int16_t)(ax & 0xFF);
}

inline uint8_t get_break_check() {
  uint16_t dx;
  asm volatile("calll dos_int21" : "=d"(dx) : "a"((uint16_t)0x3300), "d"((uint16_t)0) : "cc");
  return (uint8_t)dx;
}

inline void set_break_check(uint8_t state) {
  asm volatile("calll dos_int21" : : "a"((uint16_t)0x3301), "d"((uint16_t)state) : "cc");
}

// INT 21h AH = 25h with DS:DX = DS:handler.
inline void set_vector(uint8_t number, uint16_t handler) {
  asm volatile("calll dos_int21"
               :
               : "a"((uint16_t)(0x2500 | number)), "d"(handler)
               : "cc", "memory");
}

// The code segment is DS here.
inline void set_code_vector(uint8_t number, void (*handler)()) {
  set_vector(number, near_offset((const void*)handler));
}

inline void set_far_vector(uint8_t number, uint16_t segment, uint16_t offset) {
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tcalll dos_int21\n\tpopw %%ds"
               :
               : "a"((uint16_t)(0x2500 | number)), "d"(offset), "r"(segment)
               : "cc", "memory");
}

NORETURN inline void terminate(uint8_t code) {
  asm volatile("calll dos_int21" : : "a"((uint16_t)(0x4C00 | code)));
  __builtin_unreachable();
}

inline int16_t open_handle(const char* name, uint8_t mode) {
  uint16_t ax;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"((uint16_t)(0x3D00 | mode)), "d"(near_offset(name))
               : "memory");
  return failed ? (int16_t)-1 : (int16_t)ax;
}

inline void close_handle(uint16_t handle) {
  asm volatile("calll dos_int21" : : "a"((uint16_t)0x3E00), "b"(handle) : "cc", "memory");
}

inline int32_t read_handle(uint16_t handle, void* buffer, uint16_t count) {
  uint16_t ax;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"((uint16_t)0x3F00), "b"(handle), "c"(count), "d"(near_offset(buffer))
               : "memory");
  return failed ? -1 : (int32_t)ax;
}

inline int32_t write_handle(uint16_t handle, const void* bytes, uint16_t count) {
  uint16_t ax;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"((uint16_t)0x4000), "b"(handle), "c"(count), "d"(near_offset(bytes))
               : "memory");
  return failed ? -1 : (int32_t)ax;
}

inline int32_t device_information(uint16_t handle) {
  uint16_t ax, dx;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=d"(dx), "=@ccc"(failed)
               : "a"((uint16_t)0x4400), "b"(handle)
               : "memory");
  return failed ? -1 : (int32_t)dx;
}

inline bool force_duplicate(uint16_t source, uint16_t target) {
  uint16_t ax;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"((uint16_t)0x4600), "b"(source), "c"(target)
               : "memory");
  return !failed;
}

inline uint16_t call_interrupt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx,
                               uint16_t dx) {
  return dos_call_interrupt(number, ax, bx, cx, dx);
}

}  // namespace dos

