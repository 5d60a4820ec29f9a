; The machine code of the 8086 PICK.EXE: the call of a software interrupt
; whose number is known only at run time, the Ctrl-C and critical-error
; handlers that both builds share (handlers.inc), and the 32-bit multiply
; that wpp calls on its own (so that no C library is linked).
cpu 8086
bits 16

segment _TEXT public class=CODE align=1

global _dos_call_interrupt
global __U4M
global __I4M

; uint16_t __cdecl dos_call_interrupt(uint8_t number, uint16_t ax,
;                                     uint16_t bx, uint16_t cx, uint16_t dx)
; Every argument a word on the stack; the caller takes them off again and
; expects SI, DI, BP and DS kept. The handler is the user's, so everything
; it could change is saved. INT n is built in place (real mode lets the code
; segment be written); the near jump after the store makes the processor
; fetch the new byte.
_dos_call_interrupt:
        push    bp
        mov     bp, sp
        push    si
        push    di
        push    ds
        push    es
        mov     al, [bp + 4]
        mov     [cs:.number], al
        jmp     short .issue
.issue:
        mov     ax, [bp + 6]
        mov     bx, [bp + 8]
        mov     cx, [bp + 10]
        mov     dx, [bp + 12]
        push    bp
        db      0xCD                    ; INT imm8
.number:
        db      0
        pop     bp
        cld
        pop     es
        pop     ds
        pop     di
        pop     si
        mov     ax, dx
        pop     bp
        ret

%include "handlers.inc"

; DX:AX = DX:AX * CX:BX, the low 32 bits of the product, which are the same
; for signed and unsigned factors. BX and CX are kept, whatever the caller
; assumes of them.
__I4M:
__U4M:
        push    cx
        push    bx
        push    si
        mov     si, ax                  ; a low
        xchg    ax, dx                  ; ax = a high
        mul     bx                      ; a high * b low
        xchg    ax, cx                  ; cx = that, ax = b high
        mul     si                      ; b high * a low
        add     cx, ax
        mov     ax, si
        mul     bx                      ; a low * b low
        add     dx, cx
        pop     si
        pop     bx
        pop     cx
        ret
