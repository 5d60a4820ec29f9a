; RIG.COM: two small aids for batch files that run pick under a real
; command interpreter, where no test host stands between the two.
;
;   RIG K WORD ...           puts the keys WORD (hexadecimal, scan << 8 |
;                            character) into the BIOS keyboard buffer with
;                            INT 16h AH=05h, for the next program that reads
;                            keys; exit code 1 when the buffer was full
;   RIG R PROGRAM TAIL       runs PROGRAM (a full path) with the command
;                            tail TAIL, its standard output going to
;                            STDOUT.TXT, its standard error to STDERR.TXT,
;                            and everything written through
;                            INT 29h during the run kept in CONSOLE.BIN (both
;                            in the current directory); ends with PROGRAM's
;                            exit code, 255 when it could not be run
;
; R is for a command interpreter started with /C: its batch file's
; programs inherit the handles, and their fast console output (pick's
; menu) is seen while the interpreter's own writes through the CON device
; are not.
bits 16
cpu 8086
org 0x100

KEEP_PARAS      equ 0x1000          ; this program, its stack and the capture
CAPTURE_LIMIT   equ 0x8000

start:
        mov     sp, stack_top
        cld
        mov     si, 0x81
        call    skip_blanks
        lodsb
        and     al, 0xDF
        cmp     al, 'K'
        je      keys
        cmp     al, 'R'
        je      run
        mov     dx, usage
        mov     ah, 0x09
        int     0x21
        mov     ax, 0x4C02
        int     0x21

; --- K: keys into the BIOS buffer ----------------------------------------
keys:
        xor     bl, bl                  ; exit code
.next:
        call    skip_blanks
        cmp     byte [si], 0x0D
        je      .done
        xor     cx, cx
.digit:
        lodsb
        call    hex_value
        jc      .word
        shl     cx, 1
        shl     cx, 1
        shl     cx, 1
        shl     cx, 1
        or      cl, al
        jmp     .digit
.word:
        dec     si
        mov     ah, 0x05
        int     0x16
        or      bl, al                  ; AL 1: the buffer was full
        jmp     .next
.done:
        mov     al, bl
        mov     ah, 0x4C
        int     0x21

; AL: a character; its value 0-15, carry clear; carry set when it is no
; hexadecimal digit.
hex_value:
        sub     al, '0'
        cmp     al, 10
        jb      .yes
        and     al, 0xDF
        sub     al, 'A' - '0'
        cmp     al, 6
        jae     .no
        add     al, 10
.yes:
        clc
        ret
.no:
        stc
        ret

skip_blanks:
        cmp     byte [si], ' '
        je      .skip
        cmp     byte [si], 0x09
        jne     .done
.skip:
        inc     si
        jmp     skip_blanks
.done:
        ret

; --- R: one program with standard error and the fast console kept --------
run:
        mov     ah, 0x4A                ; give the rest back for PROGRAM
        mov     bx, KEEP_PARAS
        int     0x21
        jc      cannot

        ; PROGRAM: the next word, NUL-terminated in place.
        call    skip_blanks
        mov     [program], si
.name:
        lodsb
        cmp     al, ' '
        je      .named
        cmp     al, 0x09
        je      .named
        cmp     al, 0x0D
        jne     .name
        dec     si
.named:
        mov     byte [si - 1], 0
        ; TAIL: the rest of the line, as DOS lays out a command tail.
        mov     di, tail + 1
        xor     cx, cx
.copy:
        lodsb
        stosb
        cmp     al, 0x0D
        je      .copied
        inc     cx
        jmp     .copy
.copied:
        mov     [tail], cl

        ; Standard output and error to their files, the old ones kept.
        mov     bx, 1
        mov     dx, name_output
        call    redirect
        jc      cannot
        mov     [saved_output], ax
        mov     bx, 2
        mov     dx, name_error
        call    redirect
        jc      cannot
        mov     [saved_error], ax

        ; INT 29h through capture.
        mov     ax, 0x3529
        int     0x21
        mov     [old29], bx
        mov     [old29 + 2], es
        mov     ax, 0x2529
        mov     dx, capture
        int     0x21

        mov     word [captured], 0
        mov     word [exec_block], 0
        mov     word [exec_block + 2], tail
        mov     [exec_block + 4], cs
        mov     word [exec_block + 6], 0x5C
        mov     [exec_block + 8], cs
        mov     word [exec_block + 10], 0x6C
        mov     [exec_block + 12], cs
        mov     [saved_sp], sp
        mov     ax, 0x4B00
        mov     dx, [program]
        mov     bx, exec_block
        push    ds
        pop     es
        int     0x21
        cli
        mov     ax, cs
        mov     ss, ax
        mov     sp, [cs:saved_sp]
        sti
        push    cs
        pop     ds
        push    cs
        pop     es
        cld
        mov     byte [status], 255
        jc      .ran
        mov     ah, 0x4D
        int     0x21
        mov     [status], al
.ran:
        push    ds
        lds     dx, [old29]
        mov     ax, 0x2529
        int     0x21
        pop     ds
        mov     bx, [saved_output]
        mov     cx, 1
        call    restore
        mov     bx, [saved_error]
        mov     cx, 2
        call    restore

        mov     ah, 0x3C
        xor     cx, cx
        mov     dx, name_console
        int     0x21
        jc      .end
        mov     bx, ax
        mov     ah, 0x40
        mov     cx, [captured]
        mov     dx, buffer
        int     0x21
        mov     ah, 0x3E
        int     0x21
.end:
        mov     al, [status]
        mov     ah, 0x4C
        int     0x21

cannot:
        mov     ax, 0x4CFF
        int     0x21

; Handle BX to a new file named at DX; AX the old one's copy, carry set
; when that failed.
redirect:
        push    bx
        mov     ah, 0x45
        int     0x21
        pop     cx
        jc      .done
        push    ax
        push    cx
        mov     ah, 0x3C
        xor     cx, cx
        int     0x21
        pop     cx
        jc      .failed
        mov     bx, ax
        mov     ah, 0x46
        int     0x21
        pushf
        mov     ah, 0x3E
        int     0x21
        popf
.failed:
        pop     ax
.done:
        ret

; Handle CX back to its copy BX, which is closed.
restore:
        mov     ah, 0x46
        int     0x21
        mov     ah, 0x3E
        int     0x21
        ret

; INT 29h: the byte in AL is kept, then the old handler shows it.
capture:
        push    bx
        mov     bx, [cs:captured]
        cmp     bx, CAPTURE_LIMIT
        jae     .full
        mov     [cs:buffer + bx], al
        inc     word [cs:captured]
.full:
        pop     bx
        jmp     far [cs:old29]

usage           db "RIG K WORD ... | RIG R PROGRAM TAIL", 13, 10, "$"
name_output     db "STDOUT.TXT", 0
name_error      db "STDERR.TXT", 0
name_console    db "CONSOLE.BIN", 0

section .bss
program         resw 1
saved_output    resw 1
saved_error     resw 1
saved_sp        resw 1
status          resb 1
old29           resd 1
captured        resw 1
exec_block      resw 7                  ; environment (0: this one), tail, FCBs
tail            resb 130
                resb 512
stack_top:
buffer          resb CAPTURE_LIMIT
