; RIG.COM: small aids for batch files that run pick under a real command
; interpreter, where no test host stands between the two: the tests under
; MS-DOS 4.00's COMMAND.COM, and the playground (RIG W).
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
;   RIG W PROGRAM TAIL       runs PROGRAM so, with its streams and the
;                            console left alone, and writes EXITS.BIN: for
;                            each program that ended as a child of the
;                            command interpreter (a PSP that is its own
;                            parent), 18 bytes: its base name (NUL-padded to
;                            13), its exit code, and the interpreter's batch
;                            position at that moment, 32 bits, as COMMAND.COM
;                            4.00 keeps it (FFFFFFFFh when no batch file ran)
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
RECORD_SIZE     equ 18
RECORD_LIMIT    equ 64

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
        cmp     al, 'W'
        je      watch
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
        call    take_program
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

        call    execute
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

        mov     dx, name_console
        mov     si, buffer
        mov     cx, [captured]
        call    write_file
        jmp     finish

; --- W: one program, the ends of the interpreter's children recorded -----
watch:
        call    take_program
        mov     ax, 0x3521
        int     0x21
        mov     [old21], bx
        mov     [old21 + 2], es
        mov     ax, 0x2521
        mov     dx, watch21
        int     0x21
        mov     word [recorded], 0

        call    execute
        push    ds
        lds     dx, [old21]
        mov     ax, 0x2521
        int     0x21
        pop     ds

        mov     dx, name_exits
        mov     si, records
        mov     cx, [recorded]
        call    write_file
finish:
        mov     al, [status]
        mov     ah, 0x4C
        int     0x21

; Gives the rest of the memory back for PROGRAM, and takes PROGRAM (the
; next word, NUL-terminated in place) and TAIL (the rest of the line, laid
; out as DOS lays out a command tail) from the command line at SI.
take_program:
        mov     ah, 0x4A
        mov     bx, KEEP_PARAS
        int     0x21
        jc      cannot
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
        dec     si                      ; no tail: the CR is the tail's end
        mov     byte [si], 0
        mov     word [tail], 0x0D00
        ret
.named:
        mov     byte [si - 1], 0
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
        ret

; Runs PROGRAM with TAIL; its exit code in status, 255 when it could not
; be run.
execute:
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
        ret

; CX bytes at SI into a new file named at DX; nothing when it cannot be
; made.
write_file:
        push    cx
        mov     ah, 0x3C
        xor     cx, cx
        int     0x21
        pop     cx
        jc      .done
        mov     bx, ax
        mov     ah, 0x40
        mov     dx, si
        int     0x21
        mov     ah, 0x3E
        int     0x21
.done:
        ret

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

; INT 21h while W runs: at the end (4Ch) of a program whose parent is the
; command interpreter, its name, exit code and the batch position go into
; the records; then DOS ends it.
watch21:
        cmp     ah, 0x4C
        je      .ending
        jmp     far [cs:old21]
.ending:
        cld
        push    ax
        push    bx
        push    cx
        push    si
        push    di
        push    ds
        push    es
        mov     di, [cs:recorded]
        cmp     di, RECORD_LIMIT * RECORD_SIZE
        jae     .done
        add     di, records
        mov     [cs:di + 13], al        ; the exit code
        mov     ah, 0x62                ; the program that ends
        pushf
        call    far [cs:old21]
        mov     ds, bx
        mov     ax, [0x16]
        mov     es, ax
        cmp     [es:0x16], ax
        jne     .done                   ; not a child of the interpreter
        push    cs
        pop     es
        call    base_name               ; from DS (its PSP) to ES:DI
        mov     ds, ax
        call    batch_position          ; of the interpreter at DS into DX:CX
        mov     [cs:di + 14], cx
        mov     [cs:di + 16], dx
        add     word [cs:recorded], RECORD_SIZE
.done:
        pop     es
        pop     ds
        pop     di
        pop     si
        pop     cx
        pop     bx
        pop     ax
        jmp     far [cs:old21]

; The base name of the program whose PSP is DS, from the path that follows
; its environment, into the 13 bytes at ES:DI (NUL-padded). Keeps AX, DI.
base_name:
        push    ax
        push    di
        xor     al, al
        mov     cx, 13
        rep     stosb
        pop     di
        push    di
        mov     ds, [0x2C]
        xor     si, si
.strings:
        cmp     word [si], 0            ; the NUL of the last string, then the closing one
        je      .path
        inc     si
        cmp     si, 0x7FF0
        jb      .strings
        jmp     .done
.path:
        add     si, 4                   ; both NULs and the count before the path
        mov     bx, si
.last:
        lodsb
        cmp     al, '\'
        je      .after
        cmp     al, ':'
        je      .after
        or      al, al
        jz      .copy
        jmp     .last
.after:
        mov     bx, si
        jmp     .last
.copy:
        mov     si, bx
        mov     cx, 12
.byte:
        lodsb
        or      al, al
        jz      .done
        stosb
        loop    .byte
.done:
        pop     di
        pop     ax
        ret

; The batch position of the interpreter whose PSP is DS, in DX:CX, as
; COMMAND.COM 4.00 lays out its batch block (at offset 7); FFFFFFFFh when
; it runs no batch file or its layout is not found. The batch segment
; variable is the word that the 7 bytes after "MOV AH,0Dh / INT 21h" name.
batch_position:
        push    ax
        push    si
        push    es
        mov     ax, ds
        dec     ax
        mov     es, ax
        mov     cx, [es:3]              ; the block's paragraphs
        cmp     cx, 0x0FFF
        jb      .sized
        mov     cx, 0x0FFF
.sized:
        shl     cx, 1
        shl     cx, 1
        shl     cx, 1
        shl     cx, 1
        sub     cx, 4
        xor     si, si
.search:
        cmp     word [si], 0x0DB4
        jne     .next
        cmp     word [si + 2], 0x21CD
        je      .found
.next:
        inc     si
        loop    .search
        jmp     .none
.found:
        mov     si, [si + 7]
        mov     ax, [si]
        or      ax, ax
        jz      .none
        mov     ds, ax
        mov     cx, [7]
        mov     dx, [9]
        jmp     .end
.none:
        mov     cx, 0xFFFF
        mov     dx, cx
.end:
        pop     es
        pop     si
        pop     ax
        ret

usage           db "RIG K WORD ... | RIG R PROGRAM TAIL | RIG W PROGRAM TAIL", 13, 10, "$"
name_output     db "STDOUT.TXT", 0
name_error      db "STDERR.TXT", 0
name_console    db "CONSOLE.BIN", 0
name_exits      db "EXITS.BIN", 0

section .bss
program         resw 1
saved_output    resw 1
saved_error     resw 1
saved_sp        resw 1
status          resb 1
old29           resd 1
old21           resd 1
captured        resw 1
recorded        resw 1                  ; bytes in records
exec_block      resw 7                  ; environment (0: this one), tail, FCBs
tail            resb 130
                resb 512
stack_top:
buffer          resb CAPTURE_LIMIT
records         resb RECORD_LIMIT * RECORD_SIZE
