; VRAMDUMP.COM: writes the PC-9800's text memory to a file, for the tests
; and pictures that run pick on an emulated PC-9800.
;
;   VRAMDUMP [file]        (default SCREEN.VRM)
;
; The file holds 8000 bytes: the 2000 character words of the 80x25 screen
; (segment A000h, two bytes a cell) and then their 2000 attribute words
; (segment A200h). Run after the program under test: it reads the screen
; and writes no byte to it. Exit code 0, or 1 when the file cannot be made.

        cpu     8086            ; 8086 code: runs on every PC-9800
        org     100h

start:
        ; The file name is the first word of the command tail.
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
        mov     di, name_buf
skip_blank:
        jcxz    tail_done
        lodsb
        dec     cx
        cmp     al, ' '
        je      skip_blank
        cmp     al, 9
        je      skip_blank
        dec     si
        inc     cx
copy_name:
        jcxz    tail_done
        lodsb
        dec     cx
        cmp     al, ' '
        jbe     tail_done
        stosb
        cmp     di, name_buf + 64
        jb      copy_name
tail_done:
        cmp     di, name_buf
        jne     have_name
        mov     si, default_name
copy_default:
        lodsb
        stosb
        or      al, al
        jnz     copy_default
have_name:
        mov     byte [di], 0

        ; Copy both planes into our own memory first, so that the file
        ; writes see a screen that does not change under them.
        push    ds
        mov     ax, 0A000h
        mov     ds, ax
        xor     si, si
        mov     di, vram_copy
        mov     cx, 2000
        rep     movsw
        mov     ax, 0A200h
        mov     ds, ax
        xor     si, si
        mov     cx, 2000
        rep     movsw
        pop     ds

        mov     ah, 3Ch                 ; create the file
        xor     cx, cx
        mov     dx, name_buf
        int     21h
        jc      failed
        mov     bx, ax
        mov     ah, 40h                 ; write both planes
        mov     cx, 8000
        mov     dx, vram_copy
        int     21h
        jc      failed
        cmp     ax, 8000
        jne     failed
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed:
        mov     ax, 4C01h
        int     21h

default_name    db      'SCREEN.VRM', 0

section .bss
name_buf        resb    66
vram_copy       resb    8000
