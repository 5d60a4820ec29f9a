; PC98HOST.COM: runs the DOS test host (HOST.COM, tools/dos) on the
; PC-9800 so that pick is seen and driven as a user would: the console
; bytes that the host captures reach the PC-98 console as well, and pick's
; key polls go straight to DOS, which reads the PC-98 keyboard.
;
; The host is made for DOSBox's PC/AT machine: its INT 29h hook keeps every
; byte to itself, and its INT 21h hook feeds scripted keys through the AT
; BIOS (INT 16h, the buffer at 0040h), which a PC-98 does not have. This
; wrapper leaves the host as it is. It watches INT 21h; when the host calls
; EXEC (4B00h) to start pick, it puts two hooks in front of the host's:
; INT 29h gives each byte to the host's capture and then to the console,
; and INT 21h 06h with DL = FFh skips the host's key feeding. The host puts
; its own vectors back after the run, which drops both.
;
;   PC98HOST             (HOST.COM and PICK.CTL in the current directory)
;
; Exit code: the host's, or 1 when the host cannot be started.

        cpu     8086            ; 8086 code: runs on every PC-9800
        org     100h

start:
        mov     sp, stack_top
        ; Keep only this program's memory for the host and pick.
        mov     ah, 4Ah
        mov     bx, (program_end - start + 100h + 15) / 16
        int     21h
        jc      failed

        mov     ax, 3521h
        int     21h
        mov     [orig21], bx
        mov     [orig21 + 2], es
        mov     ax, 3529h
        int     21h
        mov     [orig29], bx
        mov     [orig29 + 2], es
        push    cs
        pop     es
        mov     ax, 2521h
        mov     dx, watch21
        int     21h

        mov     [exec_block + 4], cs
        mov     [exec_block + 8], cs
        mov     [exec_block + 12], cs
        mov     [saved_sp], sp
        mov     ax, 4B00h
        mov     dx, name_host
        mov     bx, exec_block
        ; Past watch21: only the host's own EXEC of pick arms the hooks.
        pushf
        call    far [orig21]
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
        pushf
        push    ds
        lds     dx, [orig21]
        mov     ax, 2521h
        int     21h
        pop     ds
        popf
        jc      failed
        mov     ah, 4Dh
        int     21h
        mov     ah, 4Ch
        int     21h
failed:
        mov     ax, 4C01h
        int     21h

; INT 21h while the host runs. At the host's EXEC of pick: the host's INT
; 29h and 21h vectors are taken as the ones to pass on to, and ours go in
; front of them.
watch21:
        cmp     ax, 4B00h
        jne     .chain
        cmp     byte [cs:armed], 0
        jne     .chain
        mov     byte [cs:armed], 1
        push    ax
        push    ds
        xor     ax, ax
        mov     ds, ax
        cli
        mov     ax, [21h * 4]
        mov     [cs:host21], ax
        mov     ax, [21h * 4 + 2]
        mov     [cs:host21 + 2], ax
        mov     ax, [29h * 4]
        mov     [cs:host29], ax
        mov     ax, [29h * 4 + 2]
        mov     [cs:host29 + 2], ax
        mov     word [21h * 4], pick21
        mov     [21h * 4 + 2], cs
        mov     word [29h * 4], pick29
        mov     [29h * 4 + 2], cs
        sti
        pop     ds
        pop     ax
.chain:
        jmp     far [cs:orig21]

; INT 21h from pick: key polls to DOS itself, everything else to the host.
pick21:
        cmp     ah, 06h
        jne     .host
        cmp     dl, 0FFh
        jne     .host
        jmp     far [cs:orig21]
.host:
        jmp     far [cs:host21]

; INT 29h from pick: the host captures the byte, then the console shows it.
pick29:
        pushf
        call    far [cs:host29]
        jmp     far [cs:orig29]

name_host       db      'HOST.COM', 0
armed           db      0
orig21          dd      0
orig29          dd      0
host21          dd      0
host29          dd      0
saved_sp        dw      0
exec_block      dw      0               ; the environment: ours
                dw      empty_tail, 0
                dw      5Ch, 0
                dw      6Ch, 0
empty_tail      db      0, 0Dh

                align   2
stack           times 256 db 0
stack_top:
program_end:
