; Start-up of PICK386.EXE: DOS has set CS = SS = the PSP's segment and SP
; near the top from the MZ header; DS and ES hold the PSP too. The C++ code
; needs DS = ES = SS, the upper half of ESP clear (it addresses the stack with
; ESP), the direction flag clear and a zeroed BSS. dos_start never returns.
;
; Before any 32-bit instruction, an 8086 test of the processor: the 8086,
; 8088, V30 and V20 keep FLAGS bits 12-15 set, the 80286 in real mode keeps
; them clear; only a 386 or later lets a program change them. On an older
; processor the program says so on standard error and ends with 250.
bits 16
section .startup progbits alloc exec nowrite align=1

global _start
extern dos_start
extern __bss_start
extern __bss_end

_start:
        cpu     8086
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        pushf
        pop     ax
        mov     cx, ax
        and     ax, 0x0FFF              ; bits 12-15 clear
        push    ax
        popf
        pushf
        pop     ax
        and     ax, 0xF000
        cmp     ax, 0xF000
        je      .too_old                ; set again: 8086, 8088, V20, V30
        mov     ax, cx
        or      ax, 0xF000              ; bits 12-15 set
        push    ax
        popf
        pushf
        pop     ax
        push    cx                      ; the flags as DOS gave them
        popf
        test    ax, 0xF000
        jnz     .386
.too_old:
        mov     ah, 0x40
        mov     bx, 2
        mov     cx, too_old_length
        mov     dx, too_old
        int     0x21
        mov     ax, 0x4C00 | PROCESSOR_TOO_OLD
        int     0x21
.386:
        cpu     386
        mov     ax, cs
        cli
        mov     ss, ax
        mov     esp, 0xFFFE
        sti
        cld
        ; The BSS cleared four bytes a store, after the odd byte and word.
        mov     di, __bss_start
        mov     cx, __bss_end
        sub     cx, di
        xor     eax, eax
        shr     cx, 1
        jnc     .words
        stosb
.words: shr     cx, 1
        jnc     .dwords
        stosw
.dwords:
        rep     stosd
        xor     ebp, ebp
        call dword dos_start
        ; dos_start ends the program; should it come back, end it anyway.
        mov     ax, 0x4CFF
        int     0x21

PROCESSOR_TOO_OLD equ 250
too_old:
        db      "pick: the 386 build needs an 80386 or later; the 8086 PICK.EXE runs on any PC-9800", 13, 10
too_old_length equ $ - too_old
