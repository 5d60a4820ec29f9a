; ROLLKEYS.COM: the ROLL UP and ROLL DOWN entries of the PC-9800's key table
; (INT DCh of NEC's MS-DOS), for the check that pick gives the user's own
; assignments back.
;
;   ROLLKEYS S    ROLL UP sends "U", ROLL DOWN "D" (a user's assignments)
;   ROLLKEYS      writes both entries, six bytes each, to ROLLKEYS.BIN
;
; Exit code 0, or 1 when the file cannot be written.

        cpu     8086            ; 8086 code: runs on every PC-9800
        org     100h

start:
        mov     bx, 15h         ; ROLL UP, then ROLL DOWN
        mov     dx, entries
        cmp     byte [82h], 'S'
        jne     read
set:
        mov     ax, bx
        mov     cl, 0Dh
        push    bx
        push    dx
        int     0DCh
        pop     dx
        pop     bx
        add     dx, 6
        inc     bx
        cmp     bx, 17h
        jb      set
        jmp     done
read:
        mov     ax, bx
        mov     cl, 0Ch
        push    bx
        push    dx
        int     0DCh
        pop     dx
        pop     bx
        add     dx, 6
        inc     bx
        cmp     bx, 17h
        jb      read
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, file_name
        int     21h
        jc      failed
        mov     bx, ax
        mov     ah, 40h
        mov     cx, 12
        mov     dx, entries
        int     21h
        mov     ah, 3Eh
        int     21h
done:
        mov     ax, 4C00h
        int     21h
failed:
        mov     ax, 4C01h
        int     21h

file_name       db      'ROLLKEYS.BIN', 0
entries         db      'U', 0, 0, 0, 0, 0, 'D', 0, 0, 0, 0, 0
