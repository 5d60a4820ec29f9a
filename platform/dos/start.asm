; Start-up of PICK.EXE: DOS has set CS = SS = the PSP's segment and SP near
; the top from the MZ header; DS and ES hold the PSP too. The C++ code needs
; DS = ES = SS, the upper half of ESP clear (it addresses the stack with ESP),
; the direction flag clear and a zeroed BSS. dos_start never returns.
bits 16
section .startup progbits alloc exec nowrite align=1

global _start
extern dos_start
extern __bss_start
extern __bss_end

_start:
        mov     ax, cs
        mov     ds, ax
        mov     es, ax
        cli
        mov     ss, ax
        mov     esp, 0xFFFE
        sti
        cld
        mov     di, __bss_start
        mov     cx, __bss_end
        sub     cx, di
        xor     al, al
        rep     stosb
        xor     ebp, ebp
        call dword dos_start
        ; dos_start ends the program; should it come back, end it anyway.
        mov     ax, 0x4CFF
        int     0x21
