// The DOS services of dos.h for the 8086 PICK.EXE (Open Watcom, small
// model: CS holds the code, DS = SS the data, ES is free). Each service is
// the few instructions of its call in a #pragma aux; every register but the
// result is taken as changed, since a DOS or a resident program may change
// more than it documents. 8086 code has no upper register halves to keep,
// so no gate is needed. Read through dos.h, which holds each service's
// contract.
#pragma once

#if !defined(__WATCOMC__) || !defined(__I86__)
#error "platform/dos/dos_8086.h belongs to the 8086 DOS build (Open Watcom, 16-bit)"
#endif

#include <stdint.h>

#include "platform/compiler.h"

extern "C" {
// The PSP's segment, stored by the start-up (start_8086.asm), and the end
// of the memory DOS gave the data segment, at most 64 KiB.
extern uint16_t dos_psp_segment;
extern uint32_t dos_memory_end;

// Machine code (interrupts_8086.asm): every argument on the stack.
uint16_t __cdecl dos_call_interrupt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx,
                                    uint16_t dx);

// The handlers of dos.h keep their plain names (wpp would add an
// underscore), so that both builds assemble the same handlers.inc.
#pragma aux ignore_ctrl_c "*";
#pragma aux fail_critical_error "*";

uint16_t wd_get_version(void);
#pragma aux wd_get_version = "mov ax, 3000h" "int 21h" \
    value [ax] modify [ax bx cx dx si di es];

void wd_console_out(uint8_t byte);
#pragma aux wd_console_out = "int 29h" \
    parm [al] modify [ax bx cx dx si di es];

int16_t wd_console_input(void);
#pragma aux wd_console_input = "mov ax, 0600h" "mov dl, 0FFh" "int 21h" "mov ah, 0" \
    "jnz L1" "mov ax, 0FFFFh" "L1:" \
    value [ax] modify [ax bx cx dx si di es];

uint8_t wd_get_break(void);
#pragma aux wd_get_break = "mov ax, 3300h" "int 21h" \
    value [dl] modify [ax bx cx dx si di es];

void wd_set_break(uint8_t state);
#pragma aux wd_set_break = "mov ax, 3301h" "int 21h" \
    parm [dl] modify [ax bx cx dx si di es];

// The handler lies in the code segment: DS = CS for the call.
void wd_set_code_vector(uint8_t number, void (*handler)());
#pragma aux wd_set_code_vector = "push ds" "push cs" "pop ds" "mov ah, 25h" "int 21h" "pop ds" \
    parm [al] [dx] modify [ax bx cx dx si di es];

void wd_set_far_vector(uint8_t number, uint16_t segment, uint16_t offset);
#pragma aux wd_set_far_vector = "push ds" "mov ds, bx" "mov ah, 25h" "int 21h" "pop ds" \
    parm [al] [bx] [dx] modify [ax bx cx dx si di es];

// REPNE SCASB over segment:offset: what is left of count once the byte
// equal to value is found (it included), 0 when none is.
uint16_t wd_bytes_left(uint16_t segment, uint16_t offset, uint16_t count, uint8_t value);
#pragma aux wd_bytes_left = "mov es, dx" "jcxz L1" "repne scasb" "jne L1" "inc cx" "L1:" \
    parm [dx] [di] [cx] [al] value [cx] modify [cx di es];

// The same over the data segment (ES = DS for the instruction).
uint16_t wd_near_bytes_left(const char* bytes, uint16_t count, uint8_t value);
#pragma aux wd_near_bytes_left = "push ds" "pop es" "jcxz L1" "repne scasb" "jne L1" "inc cx" \
    "L1:" parm [di] [cx] [al] value [cx] modify [cx di es];

void wd_near_copy(char* destination, const char* source, uint16_t count);
#pragma aux wd_near_copy = "push ds" "pop es" "rep movsb" \
    parm [di] [si] [cx] modify [cx si di es];

void wd_terminate(uint8_t code);
#pragma aux wd_terminate = "mov ah, 4Ch" "int 21h" \
    parm [al] aborts;

// Carry set (failure) comes back as FFFFh in AX.
uint16_t wd_open(const char* name, uint8_t mode);
#pragma aux wd_open = "mov ah, 3Dh" "int 21h" "jnc L1" "mov ax, 0FFFFh" "L1:" \
    parm [dx] [al] value [ax] modify [ax bx cx dx si di es];

void wd_close(uint16_t handle);
#pragma aux wd_close = "mov ah, 3Eh" "int 21h" \
    parm [bx] modify [ax bx cx dx si di es];

uint16_t wd_read(uint16_t handle, void* buffer, uint16_t count);
#pragma aux wd_read = "mov ah, 3Fh" "int 21h" "jnc L1" "mov ax, 0FFFFh" "L1:" \
    parm [bx] [dx] [cx] value [ax] modify [ax bx cx dx si di es];

uint16_t wd_write(uint16_t handle, const void* bytes, uint16_t count);
#pragma aux wd_write = "mov ah, 40h" "int 21h" "jnc L1" "mov ax, 0FFFFh" "L1:" \
    parm [bx] [dx] [cx] value [ax] modify [ax bx cx dx si di es];

// The information word in DX, or FFFFh on failure (no device or file has
// every bit set).
uint16_t wd_device_information(uint16_t handle);
#pragma aux wd_device_information = "mov ax, 4400h" "int 21h" "jnc L1" "mov dx, 0FFFFh" "L1:" \
    parm [bx] value [dx] modify [ax bx cx dx si di es];

// 0 on success, FFFFh on failure.
uint16_t wd_force_duplicate(uint16_t source, uint16_t target);
#pragma aux wd_force_duplicate = "mov ah, 46h" "int 21h" "sbb ax, ax" \
    parm [bx] [cx] value [ax] modify [ax bx cx dx si di es];
}

namespace dos {

inline uint16_t near_offset(const void* pointer) { return (uint16_t)pointer; }

inline uint16_t get_version() { return wd_get_version(); }

inline uint16_t psp_segment() { return dos_psp_segment; }

inline uint32_t memory_end() { return dos_memory_end; }

inline uint16_t near_bytes_before(const char* bytes, uint16_t count, uint8_t value) {
  return (uint16_t)(count - wd_near_bytes_left(bytes, count, value));
}

inline void near_copy(char* destination, const char* source, uint16_t count) {
  wd_near_copy(destination, source, count);
}

// A far pointer from its two halves (the compiler's base operator).
inline uint8_t __far* far_byte(uint16_t segment, uint16_t offset) {
  return (uint8_t __far*)((__segment)segment :> (uint8_t __near*)offset);
}

inline uint8_t far_read_byte(uint16_t segment, uint16_t offset) {
  return *far_byte(segment, offset);
}

inline uint16_t far_bytes_before(uint16_t segment, uint16_t offset, uint16_t count,
                                 uint8_t value) {
  return (uint16_t)(count - wd_bytes_left(segment, offset, count, value));
}

inline void far_write_byte(uint16_t segment, uint16_t offset, uint8_t value) {
  *(volatile uint8_t __far*)far_byte(segment, offset) = value;
}

// Two word stores.
inline void far_write_dword(uint16_t segment, uint16_t offset, uint32_t value) {
  volatile uint16_t __far* word = (volatile uint16_t __far*)far_byte(segment, offset);
  word[0] = (uint16_t)value;
  word[1] = (uint16_t)(value >> 16);
}

inline void fast_console_out(uint8_t byte) { wd_console_out(byte); }

inline int16_t direct_console_input() { return wd_console_input(); }

inline uint8_t get_break_check() { return wd_get_break(); }

inline void set_break_check(uint8_t state) { wd_set_break(state); }

inline void set_code_vector(uint8_t number, void (*handler)()) {
  wd_set_code_vector(number, handler);
}

inline void set_far_vector(uint8_t number, uint16_t segment, uint16_t offset) {
  wd_set_far_vector(number, segment, offset);
}

NORETURN inline void terminate(uint8_t code) {
  wd_terminate(code);
  for (;;) {
  }
}

inline int16_t open_handle(const char* name, uint8_t mode) {
  uint16_t handle = wd_open(name, mode);
  return handle == 0xFFFF ? (int16_t)-1 : (int16_t)handle;
}

inline void close_handle(uint16_t handle) { wd_close(handle); }

inline int32_t read_handle(uint16_t handle, void* buffer, uint16_t count) {
  uint16_t n = wd_read(handle, buffer, count);
  return n == 0xFFFF ? (int32_t)-1 : (int32_t)n;
}

inline int32_t write_handle(uint16_t handle, const void* bytes, uint16_t count) {
  uint16_t n = wd_write(handle, bytes, count);
  return n == 0xFFFF ? (int32_t)-1 : (int32_t)n;
}

inline int32_t device_information(uint16_t handle) {
  uint16_t info = wd_device_information(handle);
  return info == 0xFFFF ? (int32_t)-1 : (int32_t)info;
}

inline bool force_duplicate(uint16_t source, uint16_t target) {
  return wd_force_duplicate(source, target) == 0;
}

inline uint16_t call_interrupt(uint8_t number, uint16_t ax, uint16_t bx, uint16_t cx,
                               uint16_t dx) {
  return dos_call_interrupt(number, ax, bx, cx, dx);
}

}  // namespace dos
