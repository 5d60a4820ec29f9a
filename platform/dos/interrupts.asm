; The two pieces of PICK.EXE that must be machine code of their own: the
; call of a software interrupt whose number is known only at run time, and
; the Ctrl-C handler that makes the interrupt signal do nothing.
bits 16
section .text progbits alloc exec write align=1

global dos_call_interrupt
global ignore_ctrl_c

; uint16_t dos_call_interrupt(uint8_t number, uint16_t ax, uint16_t bx,
;                         uint16_t cx, uint16_t dx)
; g++ -m16 passes every argument in a 32-bit stack slot after a 32-bit
; return address and expects EBX, ESI, EDI, EBP kept. The handler is the
; user's, so everything it could change is saved; INT n is built in place
; (code and data share the one segment) and the near jump after the store
; makes the processor fetch the new byte.
dos_call_interrupt:
        push    ebp
        push    ebx
        push    esi
        push    edi
        push    ds
        push    es
        mov     al, [esp + 24]
        mov     [cs:.number], al
        jmp     short .issue
.issue:
        mov     ax, [esp + 28]
        mov     bx, [esp + 32]
        mov     cx, [esp + 36]
        mov     dx, [esp + 40]
        db      0xCD                    ; INT imm8
.number:
        db      0
        movzx   esp, sp                 ; a handler may leave the upper half set
        cld
        pop     es
        pop     ds
        pop     edi
        pop     esi
        pop     ebx
        pop     ebp
        movzx   eax, dx
        o32 ret

; INT 23h handler: returning with IRET tells DOS to go on as if no Ctrl-C
; had been typed.
ignore_ctrl_c:
        iret
