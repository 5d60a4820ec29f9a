; MENUDUMP.COM: stays resident as the handler of INT 60h, which pick calls
; before every look at the keyboard when it runs with -i 0x60, and writes
; the PC-9800's text memory to a file whenever the call's BX, CX or DX (the
; entry under the cursor, the page's entry count, the page) differ from the
; last dump's. So the file appears once the menu is drawn and waits for its
; first key, and at the end holds the menu as it waited for its last one:
; what a test sees of a menu while it runs, with no clock involved.
;
;   MENUDUMP [file]        (default MENU.VRM)
;
; The file is laid out as VRAMDUMP's. The handler changes no register, and
; the flags come back from the INT. For the tests on the emulated PC-9800
; only: nothing removes it again.

        cpu     8086            ; 8086 code: runs on every PC-9800
        org     100h

VECTOR  equ     60h

start:
        ; The file name is the first word of the command tail.
        mov     si, 81h
        mov     cl, [80h]
        xor     ch, ch
        mov     di, name_buf
        cld
.skip:
        jcxz    .tail_done
        lodsb
        dec     cx
        cmp     al, ' '
        je      .skip
        cmp     al, 9
        je      .skip
        dec     si
        inc     cx
.copy:
        jcxz    .tail_done
        lodsb
        dec     cx
        cmp     al, ' '
        jbe     .tail_done
        stosb
        cmp     di, name_buf + 64
        jb      .copy
.tail_done:
        cmp     di, name_buf
        jne     .named
        mov     si, default_name
.default:
        lodsb
        stosb
        or      al, al
        jnz     .default
.named:
        mov     byte [di], 0

        mov     ax, 2500h | VECTOR      ; DS:DX = the handler
        mov     dx, handler
        int     21h
        mov     dx, (resident_end - $$ + 100h + 15) / 16
        mov     ax, 3100h               ; stay resident, exit code 0
        int     21h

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
        ; Both planes into the buffer, then one write.
        cld
        push    cs
        pop     es
        mov     di, vram_copy
        mov     ax, 0A000h
        mov     ds, ax
        xor     si, si
        mov     cx, 2000
        rep     movsw
        mov     ax, 0A200h
        mov     ds, ax
        xor     si, si
        mov     cx, 2000
        rep     movsw
        push    cs
        pop     ds
        mov     ah, 3Ch                 ; create the file
        xor     cx, cx
        mov     dx, name_buf
        int     21h
        jc      .done
        mov     bx, ax
        mov     ah, 40h
        mov     cx, 8000
        mov     dx, vram_copy
        int     21h
        mov     ah, 3Eh
        int     21h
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

last_bx         dw      0FFFFh          ; no call yet: the first one dumps
last_cx         dw      0FFFFh
last_dx         dw      0FFFFh
default_name    db      'MENU.VRM', 0
name_buf        times 66 db 0
vram_copy       times 8000 db 0
resident_end:
