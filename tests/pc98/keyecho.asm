; KEYECHO.COM: records the key codes that INT 21h function 06h (DL = FFh)
; delivers on the PC-9800, for the check of the emulator's key mapping.
; Polls the way pick does, stores every code until a lone Escape (1Bh with
; nothing after it at the next poll, as pick tells it from the ESC and letter
; of a function key) or 64 codes, then writes them to KEYS.BIN.

        cpu     8086            ; 8086 code: runs on every PC-9800
        org     100h

start:
        mov     di, codes
poll:
        mov     ah, 06h
        mov     dl, 0FFh
        int     21h
        jz      poll
        stosb
        cmp     al, 1Bh
        jne     more
        mov     ah, 06h         ; a lone Escape ends the record
        mov     dl, 0FFh
        int     21h
        jz      write
        stosb
more:
        cmp     di, codes + 64
        jb      poll
write:
        mov     ah, 3Ch
        xor     cx, cx
        mov     dx, file_name
        int     21h
        jc      failed
        mov     bx, ax
        mov     ah, 40h
        mov     cx, di
        sub     cx, codes
        mov     dx, codes
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed:
        mov     ax, 4C01h
        int     21h

file_name       db      'KEYS.BIN', 0

section .bss
codes           resb    64
