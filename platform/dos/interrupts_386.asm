; The machine code of the 386 PICK386.EXE: the gates through which every
; INT 21h and INT 29h is issued, the call of a software interrupt whose
; number is known only at run time, and the Ctrl-C and critical-error
; handlers that both builds share (handlers.inc).
bits 16
section .text progbits alloc exec write align=1

global dos_int21
global dos_int29
global dos_call_interrupt

; Near-called (32-bit return address) from the inline assembly of
; dos_386.h in place of INT n. The handler gets and gives back the 16-bit
; registers and the flags; the upper halves of EAX to EBP are those of
; before the call, whatever a handler written for 16-bit callers left in
; them; the direction flag is clear again, as the compiled code needs it.
%macro gate 1
        push    ebp
        push    edi
        push    esi
        push    edx
        push    ecx
        push    ebx
        push    eax
        int     %1
        pushf
        movzx   esp, sp                 ; neither changes the flags
        mov     [esp + 2], ax           ; the handler's low halves over the
        mov     [esp + 6], bx           ; saved registers
        mov     [esp + 10], cx
        mov     [esp + 14], dx
        mov     [esp + 18], si
        mov     [esp + 22], di
        mov     [esp + 26], bp
        popf
        cld                             ; what the compiled code assumes
        pop     eax
        pop     ebx
        pop     ecx
        pop     edx
        pop     esi
        pop     edi
        pop     ebp
        o32 ret
%endmacro

dos_int21:
        gate    0x21

dos_int29:
        gate    0x29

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

%include "handlers.inc"
