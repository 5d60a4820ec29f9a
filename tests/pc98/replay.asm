; REPLAY.COM: writes a file's bytes to the console through INT 29h, one
; call a byte, as pick writes its screen. Replaying the console bytes that
; pick-sim recorded shows how the PC-9800 console itself draws them.
;
;   REPLAY file
;
; Exit code 0, or 1 when the file cannot be opened.

        cpu     8086            ; 8086 code: runs on every PC-9800
        org     100h

start:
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
        mov     byte [di], 0

        mov     ax, 3D00h
        mov     dx, name_buf
        int     21h
        jc      failed
        mov     bx, ax
read_chunk:
        mov     ah, 3Fh
        mov     cx, 512
        mov     dx, buffer
        int     21h
        jc      close
        or      ax, ax
        jz      close
        mov     cx, ax
        mov     si, buffer
put_byte:
        lodsb
        int     29h
        loop    put_byte
        jmp     read_chunk
close:
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed:
        mov     ax, 4C01h
        int     21h

section .bss
name_buf        resb    66
buffer          resb    512
