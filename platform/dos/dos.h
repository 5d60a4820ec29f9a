// The MS-DOS and BIOS services PICK.EXE uses, one small function each. The
// 8086 build (Open Watcom) has its own in dos_watcom.h; what follows is the
// 386 build's, in real mode with CS = DS = ES = SS (the program's one
// segment): 32-bit instructions run in real mode (g++ -m16), which makes no
// sense anywhere else.
#pragma once

#if defined(__WATCOMC__)
#include "platform/dos/dos_watcom.h"
#else

#if !defined(PICK_DOS_REAL_MODE) || !defined(__i386__)
#error "platform/dos/dos.h belongs to the real-mode DOS build (g++ -m16)"
#endif

#include <stdint.h>

#include "platform/compiler.h"

// Every INT 21h and INT 29h goes through a gate (interrupts.asm) that keeps
// the upper halves of the 32-bit registers: the compiler keeps values there,
// and a driver or memory manager hooked into either interrupt may change
// them, as code written for 16-bit callers is entitled to. Each asm below
// names only the registers the service itself changes.
extern "C" void dos_int21();
extern "C" void dos_int29();

extern "C" {
// Machine code (interrupts.asm): every argument on the stack.
__attribute__((regparm(0))) uint16_t dos_call_interrupt(uint8_t number, uint16_t ax, uint16_t bx,
                                                        uint16_t cx, uint16_t dx);
}

namespace dos {

// The end of the memory the program's segment may use: all of it.
inline uint32_t memory_end() { return 0x10000; }

// Offset of a near pointer in the program's segment.
inline uint16_t near_offset(const void* pointer) { return (uint16_t)(uintptr_t)pointer; }

// INT 21h AH = 30h: AL = major, AH = minor version.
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

// A byte of any segment, read through FS so DS and ES stay the program's.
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

// The bytes of segment:offset.. before the first equal to value, at most
// count: REPNE SCASB with 16-bit addressing (DI, CX), so that the offset
// wraps at 64 KiB. A match leaves one more in CX than were compared past it.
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

// One 32-bit store; the offset must leave room for four bytes.
inline void far_write_dword(uint16_t segment, uint16_t offset, uint32_t value) {
  asm volatile("movw %w0, %%fs\n\tmovl %2, %%fs:(%1)"
               :
               : "r"(segment), "r"((uint32_t)offset), "r"(value)
               : "memory");
}

// INT 29h: one byte to the console device, untranslated.
inline void fast_console_out(uint8_t byte) {
  asm volatile("calll dos_int29" : : "a"((uint16_t)byte) : "cc");
}

// INT 21h AH = 06h, DL = FFh: the next input byte, or -1 (ZF set) for none.
inline int16_t direct_console_input() {
  uint16_t ax;
  bool none;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccz"(none)
               : "a"((uint16_t)0x0600), "d"((uint16_t)0x00FF)
               : "memory");
  return none ? (int16_t)-1 : (int16_t)(ax & 0xFF);
}

// INT 21h AX = 3300h: DL = the Ctrl-Break check state.
inline uint8_t get_break_check() {
  uint16_t dx;
  asm volatile("calll dos_int21" : "=d"(dx) : "a"((uint16_t)0x3300), "d"((uint16_t)0) : "cc");
  return (uint8_t)dx;
}

// INT 21h AX = 3301h, DL = state.
inline void set_break_check(uint8_t state) {
  asm volatile("calll dos_int21" : : "a"((uint16_t)0x3301), "d"((uint16_t)state) : "cc");
}

// INT 21h AH = 25h: the vector of interrupt number to DS:handler.
inline void set_vector(uint8_t number, uint16_t handler) {
  asm volatile("calll dos_int21"
               :
               : "a"((uint16_t)(0x2500 | number)), "d"(handler)
               : "cc", "memory");
}

// INT 21h AH = 25h for a handler in the code segment, which is DS here.
inline void set_code_vector(uint8_t number, void (*handler)()) {
  set_vector(number, near_offset((const void*)handler));
}

// INT 21h AX = 25xxh with DS:DX = segment:offset, for a handler outside the
// program's segment (a vector put back).
inline void set_far_vector(uint8_t number, uint16_t segment, uint16_t offset) {
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tcalll dos_int21\n\tpopw %%ds"
               :
               : "a"((uint16_t)(0x2500 | number)), "d"(offset), "r"(segment)
               : "cc", "memory");
}

// INT 21h AH = 4Ch: ends the program with code.
NORETURN inline void terminate(uint8_t code) {
  asm volatile("calll dos_int21" : : "a"((uint16_t)(0x4C00 | code)));
  __builtin_unreachable();
}

// INT 21h AH = 3Dh: opens name (NUL-terminated) with mode AL; the handle or
// -1 on failure.
inline int16_t open_handle(const char* name, uint8_t mode) {
  uint16_t ax;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"((uint16_t)(0x3D00 | mode)), "d"(near_offset(name))
               : "memory");
  return failed ? (int16_t)-1 : (int16_t)ax;
}

// INT 21h AH = 3Eh.
inline void close_handle(uint16_t handle) {
  asm volatile("calll dos_int21" : : "a"((uint16_t)0x3E00), "b"(handle) : "cc", "memory");
}

// INT 21h AH = 3Fh: reads up to count bytes; the count read, -1 on failure.
inline int32_t read_handle(uint16_t handle, void* buffer, uint16_t count) {
  uint16_t ax;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"((uint16_t)0x3F00), "b"(handle), "c"(count), "d"(near_offset(buffer))
               : "memory");
  return failed ? -1 : (int32_t)ax;
}

// INT 21h AH = 40h: writes count bytes; the count written, -1 on failure.
inline int32_t write_handle(uint16_t handle, const void* bytes, uint16_t count) {
  uint16_t ax;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"((uint16_t)0x4000), "b"(handle), "c"(count), "d"(near_offset(bytes))
               : "memory");
  return failed ? -1 : (int32_t)ax;
}

// INT 21h AX = 4400h: the device information word of handle, -1 on failure.
inline int32_t device_information(uint16_t handle) {
  uint16_t ax, dx;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=d"(dx), "=@ccc"(failed)
               : "a"((uint16_t)0x4400), "b"(handle)
               : "memory");
  return failed ? -1 : (int32_t)dx;
}

// INT 21h AH = 46h: makes handle target refer to what source refers to.
inline bool force_duplicate(uint16_t source, uint16_t target) {
  uint16_t ax;
  bool failed;
  asm volatile("calll dos_int21"
               : "=a"(ax), "=@ccc"(failed)
               : "a"((uint16_t)0x4600), "b"(source), "c"(target)
               : "memory");
  return !failed;
}

}  // namespace dos

#endif  // the 386 build
