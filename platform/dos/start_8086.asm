; Start-up of the 8086 PICK.EXE (Open Watcom, small model): DOS enters with
; DS = ES = the PSP and CS:IP, SS:SP from the MZ header. The C++ code needs
; DS = SS = DGROUP, the direction flag clear and a zeroed BSS. The stack
; takes the top of the 64 KiB data segment, or of what DOS gave it when that
; is less; the heap stops short of it (process.cc). dos_start never returns.
cpu 8086
bits 16

; The code first, then the data group: its BSS and stack end the image and
; take no room in the file.
segment _TEXT public class=CODE align=1

; Offset 0 of the data segment holds nothing the program points at, so no
; object of it has the address of a null pointer.
segment _NULL public class=BEGDATA align=16
        dw      0, 0
segment CONST public class=DATA align=2
segment CONST2 public class=DATA align=2
segment _DATA public class=DATA align=2
global _dos_psp_segment, _dos_memory_end
_dos_psp_segment:
        dw      0
_dos_memory_end:
        dd      0
segment _BSS public class=BSS align=2
bss_start:
segment _BSSEND public class=BSS align=16
global ___bss_end, ___init_array_start, ___init_array_end
; No static constructors: the table is empty.
___init_array_start:
___init_array_end:
___bss_end:
; Room DOS must give beyond the image, so that the stack has its floor.
segment STACK stack class=STACK align=16
        resb    0x200

group DGROUP _NULL CONST CONST2 _DATA _BSS _BSSEND STACK

segment _TEXT
extern dos_start_

..start:
        mov     dx, DGROUP
        mov     ds, dx
        mov     [_dos_psp_segment], es
        ; The paragraphs DOS gave from DGROUP on (PSP 02h: the segment after
        ; the program's memory); 1000h and more are the whole segment.
        mov     ax, [es:2]
        sub     ax, dx
        xor     bx, bx
        cmp     ax, 0x1000
        jb      .part
        xor     ax, ax
        inc     bx
        jmp     short .store
.part:  mov     cl, 4
        shl     ax, cl
.store: mov     [_dos_memory_end], ax
        mov     [_dos_memory_end + 2], bx
        cli
        mov     ss, dx
        mov     sp, ax
        dec     sp
        dec     sp
        sti
        mov     es, dx
        cld
        mov     di, bss_start wrt DGROUP
        mov     cx, ___bss_end wrt DGROUP
        sub     cx, di
        ; Two bytes a store, then the odd one (the carry of the halving).
        xor     ax, ax
        shr     cx, 1
        rep     stosw
        adc     cx, cx
        rep     stosb
        call    dos_start_
        ; dos_start ends the program; should it come back, end it anyway.
        mov     ax, 0x4CFF
        int     0x21
