; SJPRINT.COM: prints known text through INT 29h, for the check that the
; PC-9800's text memory is read back right: one-byte, half-width katakana
; and double-byte Shift-JIS characters, reverse video, a double-byte
; character in the last two columns, and colours.

        cpu     8086            ; 8086 code: runs on every PC-9800
        org     100h

start:
        mov     si, text
next:
        lodsb
        cmp     al, 0FFh
        je      done
        int     29h
        jmp     next
done:
        mov     ax, 4C00h
        int     21h

text:
        db      1Bh, '[2J'
        db      1Bh, '[1;1H', 'A', 81h, 9Ch, 'B', 81h, 9Fh, 'C'            ; A●B◆C
        db      1Bh, '[2;1H', 93h, 0FAh, 96h, 7Bh, 83h, 41h, 0B1h, 'Z'     ; 日本アｱZ
        db      1Bh, '[3;5H', 1Bh, '[47m', 'REV', 93h, 0FAh, 1Bh, '[m', 'N'
        db      1Bh, '[4;79H', 93h, 0FAh
        db      1Bh, '[6;1H', 1Bh, '[33m', 'Y', 1Bh, '[36m', 'C', 1Bh, '[m', 'W'
        db      1Bh, '[8;1H', 0FFh
