; Start-up of PICK386.EXE: DOS has set CS = SS = the PSP's segment and SP
; near the top from the MZ header; DS and ES hold the PSP too. The C++ code
; needs DS = ES = SS, the upper half of ESP clear (it addresses the stack with
; ESP), the direction flag clear and a zeroed BSS. dos_start never returns.
;
; Before any 32-bit instruction, an 8086 test of the processor: the 8086,
; 8088, V30 and V20 keep FLAGS bits 12-15 set, the 80286 in real mode keeps
; them clear; only a 386 or later lets a program change them. On an older
; processor the program says so on standard error, in one line that fits
; the screen and names the build to use instead, and ends with 250. On a
; PC-9800 the line is Japanese: the same test as the core's for NEC's key
; table (INT DCh set, and no PC/AT BIOS date "mm/dd/yy" at F000:FFF5).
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
        mov     cx, too_old_length
        mov     dx, too_old
        xor     ax, ax
        mov     es, ax
        mov     ax, [es:0xDC * 4]
        or      ax, [es:0xDC * 4 + 2]
        jz      .say                    ; no INT DCh: not NEC's MS-DOS
        mov     ax, 0xF000
        mov     es, ax
        cmp     byte [es:0xFFF7], '/'
        jne     .pc98
        cmp     byte [es:0xFFFA], '/'
        je      .say                    ; a PC/AT's BIOS date
.pc98:
        mov     cx, too_old_ja_length
        mov     dx, too_old_ja
.say:
        mov     ah, 0x40
        mov     bx, 2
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
; At most 79 columns, so that the line does not wrap on an 80-column screen.
too_old:
        db      "pick: the 386 build needs an 80386; use the 8086 build, \PICK.EXE of the disk", 13, 10
too_old_length equ $ - too_old
; "pick: 386 版はこの CPU では動きません。8086 版の \PICK.EXE を使ってください"
; in Shift-JIS (75 columns).
too_old_ja:
        db      "pick: 386 ", 0x94, 0xC5, 0x82, 0xCD, 0x82, 0xB1, 0x82, 0xCC, " CPU "
        db      0x82, 0xC5, 0x82, 0xCD, 0x93, 0xAE, 0x82, 0xAB, 0x82, 0xDC, 0x82, 0xB9
        db      0x82, 0xF1, 0x81, 0x42, "8086 ", 0x94, 0xC5, 0x82, 0xCC, " \PICK.EXE "
        db      0x82, 0xF0, 0x8E, 0x67, 0x82, 0xC1, 0x82, 0xC4, 0x82, 0xAD, 0x82, 0xBE
        db      0x82, 0xB3, 0x82, 0xA2, 13, 10
too_old_ja_length equ $ - too_old_ja
