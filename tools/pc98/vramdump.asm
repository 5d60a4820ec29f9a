; VRAMDUMP.COM: writes the PC-9800's text memory to a file, for the
; playground, the tests and the pictures that run pick on an emulated
; PC-9800.
;
;   VRAMDUMP [file]        (default SCREEN.VRM)
;   VRAMDUMP /H [file]
;
; The file holds 8000 bytes: the 2000 character words of the 80x25 screen
; (segment A000h, two bytes a cell) and then their 2000 attribute words
; (segment A200h). Run after the program under test: it reads the screen
; and writes no byte to it. Exit code 0, or 1 when the file cannot be made.
;
; With /H it writes nothing at once and stays resident instead, as the
; handler of INT 60h, which pick calls before every look at the keyboard
; when it runs with -i 0x60: the handler writes the file whenever the
; call's BX, CX or DX (the entry under the cursor, the page's entry count,
; the page) differ from the last dump's. So the file appears once the menu
; is drawn and waits for its first key, and at the end holds the menu as it
; waited for its last one: what a test sees of a menu while it runs, with
; no clock involved. The handler changes no register, and the flags come
; back from the INT; nothing removes it again.

        cpu     8086            ; 8086 code: runs on every PC-9800
        org     100h

HOOK    equ     60h

start:
        cld
        ; The file name is the first word of the command tail, after /H.
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
        call    skip_blanks
        cmp     cx, 2
        jb      .name
        mov     ax, [si]
        and     ah, 0DFh
        cmp     ax, 'H' << 8 | '/'
        jne     .name
        mov     byte [resident], 1
        add     si, 2
        sub     cx, 2
        call    skip_blanks
.name:
        mov     di, name_buf
.copy_name:
        jcxz    .tail_done
        lodsb
        dec     cx
        cmp     al, ' '
        jbe     .tail_done
        stosb
        cmp     di, name_buf + 64
        jb      .copy_name
.tail_done:
        cmp     di, name_buf
        jne     .have_name
        mov     si, default_name
.copy_default:
        lodsb
        stosb
        or      al, al
        jnz     .copy_default
.have_name:
        mov     byte [di], 0

        cmp     byte [resident], 0
        jne     .stay
        call    dump
        mov     ax, 4C00h
        jnc     .exit
        mov     al, 1
.exit:
        int     21h
.stay:
        mov     ax, 2500h | HOOK        ; DS:DX = the handler
        mov     dx, handler
        int     21h
        mov     dx, resident_end + 15   ; the paragraphs from the PSP on
        mov     cl, 4
        shr     dx, cl
        mov     ax, 3100h               ; stay resident, exit code 0
        int     21h

; Skips the blanks and tabs at DS:SI, CX bytes left.
skip_blanks:
        jcxz    .done
        cmp     byte [si], ' '
        je      .skip
        cmp     byte [si], 9
        jne     .done
.skip:
        inc     si
        dec     cx
        jmp     skip_blanks
.done:
        ret

; Writes both planes to the file named in name_buf; CF set when it fails.
; DS = ES = this program's segment, the direction flag clear.
dump:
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
        jc      .failed
        mov     bx, ax
        mov     ah, 40h                 ; write both planes
        mov     cx, 8000
        mov     dx, vram_copy
        int     21h
        jc      .failed
        cmp     ax, 8000
        jne     .short
        mov     ah, 3Eh
        int     21h
        ret
.short:
        stc
.failed:
        ret

handler:
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    ds
        push    es
        push    cs
        pop     ds
        cmp     bx, [last_bx]
        jne     .dump
        cmp     cx, [last_cx]
        jne     .dump
        cmp     dx, [last_dx]
        je      .done
.dump:
        mov     [last_bx], bx
        mov     [last_cx], cx
        mov     [last_dx], dx
        push    cs
        pop     es
        cld
        call    dump
.done:
        pop     es
        pop     ds
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        iret

resident        db      0
last_bx         dw      0FFFFh          ; no call yet: the first one dumps
last_cx         dw      0FFFFh
last_dx         dw      0FFFFh
default_name    db      'SCREEN.VRM', 0

section .bss
name_buf        resb    66
vram_copy       resb    8000
resident_end:
