; HOST.COM: stands in for the command interpreter while PICK.EXE runs in
; DOSBox or on the emulated PC-9800, so that one scenario can be run and its
; results looked at: the tests' runs, and the playground's when the MS-DOS
; files are not there.
;
; Started in a scenario's directory, it reads PICK.CTL (made by
; pick-scenario, tests/scenario_table.cc), then builds what pick looks for:
; its own PSP as its own parent, the signature of DOS 3 or 5 (as DOSBox
; reports) with the word at its distance and the batch segment variable,
; and a batch block of its own with the batch position and the batch
; file's name. A fault in the
; control file breaks one of these on purpose. It hooks INT 29h to capture
; the console bytes, INT 21h to count the calls of the run and to feed the
; scripted keys into the BIOS buffer (INT 16h AH=05h) when pick polls, and
; the key interrupt when the scenario has one; redirects standard input,
; output and error; runs C:\PICK.EXE with the command tail (INT 21h 4B00h);
; and afterwards writes RESULT.BIN and CONSOLE.BIN and puts everything back.
;
; It can also misbehave as drivers and disks do: its INT 21h, INT 29h and
; key interrupt handlers then return with the upper halves of EAX to EBP
; changed (the only 386 code here, run only in that mode); reads of the
; files pick opened, or of standard input, fail; or a read raises INT 24h as DOS does for a disk
; error, through an INT 24h handler of its own that answers Abort as the
; interpreter's would. Around the run it copies the interrupt vector table,
; its own block up to its working data, the batch block and the environment
; (each with its MCB) and reports every byte that changed, the four bytes
; of the batch position apart. A watchdog on the timer ends a run that hangs
; (exit code 124), so that the runs after it still take place.
;
; PICK.CTL, little-endian:
;   0  "PKC1"
;   4  u8  fault: 0 none, 1 parent loop, 2 no signature, 3 no batch (the
;          block is there, the variable 0),
;          4 foreign owner, 5 batch block behind the Z MCB
;   5  u8  flags: bit 0 standard input from STDIN.TXT
;   6  u8  Ctrl-Break check state before the run
;   7  u8  key interrupt number, 0 for none
;   8  u32 batch position before the run
;   12 u16 keys K   14 u16 interrupt answers A   16 u16 tail bytes T
;   18 u16 environment bytes E (NUL-separated, ended by an empty string)
;   20 u16 batch file name bytes N
;   22 u8  modes: bit 0 INT 21h, INT 29h and the key interrupt spoil the
;          upper register halves,
;          bit 1 the batch block of DOS 3.30 (position at 7, name at 31)
;          when DOS says 3
;   23 u8  read fault: 0 none, 1 reads of files pick opened fail, 2 reads of
;          standard input fail, 3 reads of files pick opened raise INT 24h
;   24 u16 reads that succeed before the read fault begins
;   32 K words of keys (scan << 8 | ascii; FFFFh a pause: the first poll
;      that finds the BIOS buffer empty feeds nothing, so that a key typed
;      after an ESC is not yet there when pick looks for the rest of the
;      ESC's key), A words of DX answers, T bytes of tail, E bytes of
;      environment, N bytes of name
;
; RESULT.BIN:
;   0  "PKR1"   4 u8 exit code   5 u8 termination type   6 u8 Ctrl-Break
;   state after   7 u8 1 when the EXEC failed   8 u32 batch position after
;   12 u32 INT 21h calls   16 u32 of them AH=3Fh reads   20 u32 console bytes
;   24 u16 bytes changed that pick must leave alone   26 u16 keys not
;   delivered   28 u16 EXEC error   30 u16 logged calls L   32 u16 lowest
;   stack pointer pick's stack had when it called INT 21h, INT 29h or the
;   key interrupt   34 u8 1 when pick set its own Ctrl-C handler (INT 21h
;   AX=2523h)   35 u8 reads failed on purpose (at most 255)
;   36 u32 key interrupt calls   40 u8 INT 24h raised (at most 255)
;   41 u8 the last INT 24h answer (AL), FFh for none   42 u16 changes logged C
;   44 u16 timer ticks the run took   46 u16 calls of INT DCh, which the host
;   holds where the machine has none (a PC/AT's BIOS says that no PC-9800's
;   key table is there, so pick must not call it)
;   48 L x (AX, BX, CX, DX) of the first key interrupt calls, then
;   C x (u8 region: 0 vector table, 1 this block, 2 batch block,
;   3 environment; u8 0; u16 offset from the region's start, the MCB for
;   1 to 3; u8 before; u8 after)
bits 16
cpu 8086
org 0x100

CTL_SIZE        equ 4096
LOG_LIMIT       equ 64
IDLE_LIMIT      equ 100000          ; polls without a key before pick is stopped
KEYS_RAN_OUT    equ 125
HUNG            equ 124             ; exit code of a run the watchdog ended
WATCHDOG_TICKS  equ 182             ; timer ticks (18.2 a second) a run may take
BATCH_PARAS     equ 10              ; 160 bytes: the DOS 5 name starts at 32
DOS330_PARAMETERS equ 11            ; DOS 3.30 block: ten words before the name
RESULT_HEADER   equ 48
CHANGE_LIMIT    equ 32              ; changed bytes logged
REGIONS         equ 4
ALLOWED         equ 3
MODE_SPOIL      equ 1
MODE_DOS330     equ 2
FAULT_READ      equ 1
FAULT_STDIN     equ 2
FAULT_CRITICAL  equ 3
RETRY_LIMIT     equ 8               ; Retry answers before the host fails the call
READ_FAULT      equ 0x1E            ; extended error: read fault
FAIL_ON_INT24   equ 0x53            ; extended error: fail on INT 24h
KEY_PAUSE       equ 0xFFFF          ; in the key list: a poll that finds nothing
KEY_TABLE_INT   equ 0xDC            ; NEC's MS-DOS: the PC-9800's key table

start:
        mov     sp, stack_top
        cld
        mov     di, zeroed_start
        mov     cx, zeroed_end - zeroed_start
        xor     al, al
        rep     stosb
        mov     byte [result + 41], 0xFF
        ; Keep 64 KiB (the signature search covers the whole block) and give
        ; the rest back for pick and the blocks built below.
        mov     ah, 0x4A
        mov     bx, 0x1000
        int     0x21
        jc      fail

        mov     [own_segment], cs

        ; The control file.
        mov     dx, name_ctl
        call    read_whole
        jc      fail
        cmp     word [ctl], 'PK'
        jne     fail
        cmp     word [ctl + 2], 'C1'
        jne     fail

        mov     ax, 0x3000
        int     0x21
        mov     [dos_major], al

        call    split_control
        call    build_environment
        jc      fail
        call    build_batch_block
        jc      fail
        call    build_parent
        jc      fail
        call    build_tail
        call    set_regions
        jc      fail

        ; Room for the console bytes.
        mov     ah, 0x48
        mov     bx, 0x1000
        int     0x21
        jc      fail
        mov     [capture_seg], ax

        ; The INT 21h hook answers every call itself (calling DOS) when it
        ; must see the result or change the registers.
        mov     al, [ctl + 22]
        and     al, MODE_SPOIL
        or      al, [ctl + 23]
        mov     [call_through], al

        ; Ctrl-Break state of before the run.
        mov     ax, 0x3301
        mov     dl, [ctl + 6]
        int     0x21

        ; An empty BIOS keyboard buffer: only the script's keys reach pick.
        push    ds
        mov     ax, 0x40
        mov     ds, ax
        cli
        mov     ax, [0x1C]
        mov     [0x1A], ax
        sti
        pop     ds

        call    redirect
        jc      fail
        call    hook_vectors

        ; The run.
        mov     [exec_block + 4], cs
        mov     [exec_block + 8], cs
        mov     [exec_block + 12], cs
        mov     [saved_ss], ss
        mov     [saved_sp], sp
        call    take_snapshot
        mov     byte [counting], 1
        mov     ax, 0x4B00
        mov     dx, name_pick
        mov     bx, exec_block
        push    ds
        pop     es
        int     0x21
        cli
        mov     ss, [cs:saved_ss]
        mov     sp, [cs:saved_sp]
        sti
        push    cs
        pop     ds
        push    cs
        pop     es
        cld
        mov     byte [counting], 0
        pushf
        call    compare_regions
        popf
        jnc     .ran
        mov     byte [result + 7], 1
        mov     [result + 28], ax
        jmp     .after
.ran:
        mov     ah, 0x4D
        int     0x21
        mov     [result + 4], ax
.after:
        call    unhook_vectors
        call    restore_handles

        mov     ax, 0x3300
        int     0x21
        mov     [result + 6], dl

        ; The batch position as pick left it.
        mov     ax, [batch_seg]
        or      ax, ax
        jz      .no_block
        push    ds
        mov     si, [position_offset]
        mov     ds, ax
        mov     ax, [si]
        mov     dx, [si + 2]
        pop     ds
        mov     [result + 8], ax
        mov     [result + 10], dx
.no_block:
        mov     si, count_all
        mov     di, result + 12
        movsw
        movsw
        mov     si, count_read
        mov     di, result + 16
        movsw
        movsw
        mov     si, capture_len
        mov     di, result + 20
        movsw
        movsw
        mov     si, keyint_calls
        mov     di, result + 36
        movsw
        movsw
        call    keys_not_delivered
        mov     [result + 26], ax
        mov     ax, [log_count]
        mov     [result + 30], ax
        mov     ax, [lowest_sp]
        mov     [result + 32], ax
        mov     ax, [ticks]
        mov     [result + 44], ax

        call    put_back
        call    write_results
        mov     ax, 0x4C00
        int     0x21

fail:
        call    put_back
        mov     ax, 0x4C01
        int     0x21

; --- The scenario ---------------------------------------------------------

; Points keys, answers, tail, environment and name into the control file.
split_control:
        mov     si, ctl + 32
        mov     [keys_at], si
        mov     ax, [ctl + 12]
        mov     [keys_total], ax
        shl     ax, 1
        add     si, ax
        mov     [answers_at], si
        mov     ax, [ctl + 14]
        mov     [answers_total], ax
        shl     ax, 1
        add     si, ax
        mov     [tail_at], si
        add     si, [ctl + 16]
        mov     [env_at], si
        add     si, [ctl + 18]
        mov     [batch_name_at], si
        ret

; The child's environment: the scenario's variables in a block of their own.
build_environment:
        mov     bx, [ctl + 18]
        add     bx, 15 + 16
        mov     cl, 4
        shr     bx, cl
        mov     [env_paras], bx
        mov     ah, 0x48
        int     0x21
        jc      .done
        mov     [env_seg], ax
        mov     [exec_block], ax
        mov     es, ax
        xor     di, di
        mov     si, [env_at]
        mov     cx, [ctl + 18]
        rep     movsb
        xor     ax, ax
        stosw                           ; ends the block even when E is 0
        push    ds
        pop     es
        clc
.done:
        ret

; The batch block, owned by this PSP, laid out for the running version.
build_batch_block:
        mov     word [position_offset], 8
        mov     word [name_offset], 32
        cmp     byte [dos_major], 4
        jae     .layout
        mov     word [position_offset], 1
        mov     word [name_offset], 25
        test    byte [ctl + 22], MODE_DOS330
        jz      .layout
        mov     word [position_offset], 7
        mov     word [name_offset], 31
        mov     byte [dos330], 1
.layout:
        cmp     byte [ctl + 4], 2       ; no signature: wipe both
        jne     .signature_kept
        mov     di, signature5
        mov     cx, signature_end - signature5
        xor     al, al
        rep     stosb
.signature_kept:
        cmp     byte [ctl + 4], 5
        jne     .first_fit
        mov     ax, 0x5801              ; last fit: the block lands behind the Z MCB
        mov     bx, 2
        int     0x21
.first_fit:
        mov     ah, 0x48
        mov     bx, BATCH_PARAS
        int     0x21
        pushf
        push    ax
        mov     ax, 0x5801
        xor     bx, bx
        int     0x21
        pop     ax
        popf
        jc      .done
        mov     [batch_seg], ax
        cmp     byte [ctl + 4], 3       ; no batch: the variable stays 0
        je      .variable_set
        mov     [batch_variable], ax
.variable_set:
        mov     es, ax
        xor     di, di
        mov     cx, BATCH_PARAS * 16
        xor     al, al
        rep     stosb
        cmp     byte [dos330], 0
        je      .parameters_done
        mov     di, DOS330_PARAMETERS    ; %0 to %9: none
        mov     cx, 20
        dec     al
        rep     stosb
.parameters_done:
        mov     di, [position_offset]
        mov     ax, [ctl + 8]
        mov     [es:di], ax
        mov     ax, [ctl + 10]
        mov     [es:di + 2], ax
        mov     di, [name_offset]
        mov     si, [batch_name_at]
        mov     cx, [ctl + 20]
        cmp     cx, BATCH_PARAS * 16 - 33
        jbe     .fits
        mov     cx, BATCH_PARAS * 16 - 33
.fits:
        rep     movsb
        push    ds
        pop     es
        cmp     byte [ctl + 4], 4       ; foreign owner: the MCB names DOS
        jne     .ok
        mov     ax, [batch_seg]
        dec     ax
        mov     es, ax
        mov     ax, [es:1]
        mov     [owner_saved], ax
        mov     word [es:1], 0x0008
        push    ds
        pop     es
.ok:
        clc
.done:
        ret

; This PSP its own parent, or, for the parent loop, a second PSP and this
; one naming each other.
build_parent:
        mov     ax, [0x16]
        mov     [parent_saved], ax
        mov     byte [parent_changed], 1
        cmp     byte [ctl + 4], 1
        je      .loop
        mov     [0x16], cs
        clc
        ret
.loop:
        mov     ah, 0x48
        mov     bx, 2
        int     0x21
        jc      .done
        mov     [fake_psp], ax
        mov     es, ax
        mov     [es:0x16], cs
        mov     [0x16], ax
        push    ds
        pop     es
        clc
.done:
        ret

; Length byte, the bytes, CR: the form DOS gives a program at PSP 80h.
build_tail:
        mov     cx, [ctl + 16]
        cmp     cx, 126
        jbe     .fits
        mov     cx, 126
.fits:
        mov     [tail_buffer], cl
        mov     si, [tail_at]
        mov     di, tail_buffer + 1
        rep     movsb
        mov     byte [di], 0x0D
        ret

; --- Handles ----------------------------------------------------------------

; Standard output and error always to files; standard input from STDIN.TXT
; when the scenario says so. The originals are kept as duplicates.
redirect:
        xor     bx, bx
.save:
        mov     ah, 0x45
        int     0x21
        jc      .done
        mov     si, bx
        shl     si, 1
        mov     [saved_handles + si], ax
        inc     bx
        cmp     bx, 3
        jb      .save
        test    byte [ctl + 5], 1
        jz      .output
        mov     ax, 0x3D00
        mov     dx, name_stdin
        int     0x21
        jc      .done
        xor     cx, cx
        call    move_handle
.output:
        mov     dx, name_stdout
        mov     cx, 1
        call    create_onto
        jc      .done
        mov     dx, name_stderr
        mov     cx, 2
        call    create_onto
.done:
        ret

; Creates the file DX and makes handle CX refer to it.
create_onto:
        push    cx
        mov     ah, 0x3C
        xor     cx, cx
        int     0x21
        pop     cx
        jc      .done
        call    move_handle
.done:
        ret

; Makes handle CX refer to what handle AX refers to, then closes AX.
move_handle:
        mov     bx, ax
        mov     ah, 0x46
        int     0x21
        mov     ah, 0x3E
        int     0x21
        clc
        ret

restore_handles:
        xor     cx, cx
.next:
        mov     si, cx
        shl     si, 1
        mov     bx, [saved_handles + si]
        or      bx, bx
        jz      .skip
        mov     ah, 0x46
        int     0x21
        mov     ah, 0x3E
        int     0x21
        mov     word [saved_handles + si], 0
.skip:
        inc     cx
        cmp     cx, 3
        jb      .next
        ret

; --- Vectors ----------------------------------------------------------------

hook_vectors:
        mov     byte [vectors_hooked], 1
        mov     ax, 0x3529
        int     0x21
        mov     [old29], bx
        mov     [old29 + 2], es
        mov     ax, 0x3521
        int     0x21
        mov     [old21], bx
        mov     [old21 + 2], es
        push    ds
        pop     es
        mov     ax, 0x2529
        mov     dx, int29_hook
        int     0x21
        mov     ax, 0x2521
        mov     dx, int21_hook
        int     0x21
        mov     ah, 0x34
        int     0x21
        mov     [in_dos], bx
        mov     [in_dos + 2], es
        mov     ax, 0x3508
        int     0x21
        mov     [old08], bx
        mov     [old08 + 2], es
        push    ds
        pop     es
        mov     ax, 0x2508
        mov     dx, timer_hook
        int     0x21
        mov     ax, 0x3524
        int     0x21
        mov     [old24], bx
        mov     [old24 + 2], es
        push    ds
        pop     es
        mov     ax, 0x2524
        mov     dx, interpreter_int24
        int     0x21
        ; Where nothing holds INT DCh, the host does, and counts the calls.
        mov     ax, 0x3500 | KEY_TABLE_INT
        int     0x21
        mov     ax, es
        or      ax, bx
        push    ds
        pop     es
        jnz     .key_table_there
        mov     ax, 0x2500 | KEY_TABLE_INT
        mov     dx, key_table_trap
        int     0x21
        mov     byte [key_table_held], 1
.key_table_there:
        mov     al, [ctl + 7]
        or      al, al
        jz      .done
        mov     ah, 0x35
        int     0x21
        mov     [old_key], bx
        mov     [old_key + 2], es
        push    ds
        pop     es
        mov     ah, 0x25
        mov     al, [ctl + 7]
        mov     dx, key_interrupt
        int     0x21
        mov     byte [key_hooked], 1
.done:
        ret

unhook_vectors:
        cmp     byte [vectors_hooked], 0
        je      .done
        mov     byte [vectors_hooked], 0
        push    ds
        lds     dx, [cs:old21]
        mov     ax, 0x2521
        int     0x21
        pop     ds
        push    ds
        lds     dx, [cs:old29]
        mov     ax, 0x2529
        int     0x21
        pop     ds
        push    ds
        lds     dx, [cs:old24]
        mov     ax, 0x2524
        int     0x21
        pop     ds
        push    ds
        lds     dx, [cs:old08]
        mov     ax, 0x2508
        int     0x21
        pop     ds
        cmp     byte [key_table_held], 0
        je      .key_table_done
        mov     byte [key_table_held], 0
        push    ds
        xor     dx, dx
        mov     ds, dx
        mov     ax, 0x2500 | KEY_TABLE_INT
        int     0x21
        pop     ds
.key_table_done:
        cmp     byte [key_hooked], 0
        je      .done
        push    ds
        mov     al, [ctl + 7]
        lds     dx, [cs:old_key]
        mov     ah, 0x25
        int     0x21
        pop     ds
        mov     byte [key_hooked], 0
.done:
        ret

; Everything built before the run, undone: handles, vectors, the parent
; field (a PSP that is its own parent cannot terminate in DOSBox), the
; owner, the blocks.
put_back:
        push    cs
        pop     ds
        call    restore_handles
        call    unhook_vectors
        cmp     byte [parent_changed], 0
        je      .parent_done
        mov     ax, [parent_saved]
        mov     [0x16], ax
.parent_done:
        mov     ax, [owner_saved]
        or      ax, ax
        jz      .owner_done
        mov     bx, [batch_seg]
        dec     bx
        mov     es, bx
        mov     [es:1], ax
.owner_done:
        mov     ax, [batch_seg]
        call    free_block
        mov     ax, [fake_psp]
        call    free_block
        mov     ax, [env_seg]
        call    free_block
        push    cs
        pop     es
        ret

; Frees the block at segment AX unless it is 0.
free_block:
        or      ax, ax
        jz      .done
        mov     es, ax
        mov     ah, 0x49
        int     0x21
.done:
        ret

; --- The hooks --------------------------------------------------------------

; Notes the caller's stack pointer (the interrupt frame is 6 bytes) when
; the caller runs on a stack other than this program's: pick's.
%macro note_stack 0
        push    ax
        mov     ax, ss
        cmp     ax, [cs:own_segment]
        je      %%mine
        mov     ax, sp
        add     ax, 8
        cmp     ax, [cs:lowest_sp]
        jae     %%mine
        mov     [cs:lowest_sp], ax
%%mine:
        pop     ax
%endmacro

; INT 29h: every console byte into the capture segment.
int29_hook:
        cmp     byte [cs:overdue], 0
        je      .in_time
        mov     ax, 0x4C00 | HUNG
        int     0x21
.in_time:
        note_stack
        push    bx
        push    ds
        mov     bx, [cs:capture_seg]
        mov     ds, bx
        mov     bx, [cs:capture_len]
        cmp     word [cs:capture_len + 2], 0
        jne     .full
        mov     [bx], al
        add     word [cs:capture_len], 1
        adc     word [cs:capture_len + 2], 0
.full:
        pop     ds
        pop     bx
        test    byte [cs:ctl + 22], MODE_SPOIL
        jz      .done
        call    spoil_upper
.done:
        iret                            ; the caller's flags

; INT 21h: counts the calls of the run; a direct console poll first gets the
; next scripted keys into the BIOS buffer, and ends pick with 125 when it
; keeps waiting for a key that no script will deliver.
int21_hook:
        cmp     byte [cs:counting], 0
        jne     .run
        jmp     far [cs:old21]
.run:
        cmp     byte [cs:overdue], 0
        je      .in_time
        mov     ax, 0x4C00 | HUNG
        jmp     far [cs:old21]
.in_time:
        note_stack
        pushf
        add     word [cs:count_all], 1
        adc     word [cs:count_all + 2], 0
        cmp     ah, 0x3F
        jne     .not_read
        add     word [cs:count_read], 1
        adc     word [cs:count_read + 2], 0
.not_read:
        cmp     ax, 0x2523
        jne     .not_ctrl_c
        mov     byte [cs:result + 34], 1
.not_ctrl_c:
        cmp     ah, 0x06
        jne     .counted
        cmp     dl, 0xFF
        jne     .counted
        call    feed_keys
        jnc     .counted
        popf
        mov     ax, 0x4C00 | KEYS_RAN_OUT
        jmp     far [cs:old21]
.counted:
        cmp     ah, 0x3F
        jne     .pass
        call    fault_due
        jnc     .pass
        popf
        jmp     failed_read
.pass:
        cmp     byte [cs:call_through], 0
        jne     .through
        popf
        jmp     far [cs:old21]
.through:
        popf
        jmp     int21_through

; The call to DOS, answered from here: the handles pick opens and closes are
; noted, and in the spoiling mode the upper register halves changed. DOS's
; registers and flags go back to pick (RETF 2 drops the caller's flags).
int21_through:
        mov     [cs:function], ah
        mov     [cs:function_bx], bx
        pushf
        call    far [cs:old21]
        pushf
        jc      .noted                  ; nothing opened or closed
        push    bx
        cmp     byte [cs:function], 0x3D
        jne     .not_open
        mov     bx, ax
        or      bh, bh
        jnz     .not_open
        mov     byte [cs:opened + bx], 1
.not_open:
        cmp     byte [cs:function], 0x3E
        jne     .not_close
        mov     bx, [cs:function_bx]
        or      bh, bh
        jnz     .not_close
        mov     byte [cs:opened + bx], 0
.not_close:
        pop     bx
.noted:
        popf
        jmp     return_to_pick

; Returns from INT 21h with the flags as they are, the upper register halves
; spoiled first in that mode.
return_to_pick:
        pushf
        test    byte [cs:ctl + 22], MODE_SPOIL
        jz      .kept
        call    spoil_upper
.kept:
        popf
        retf    2

; CF set when this read (BX = the handle) is one that the scenario makes
; fail: of standard input, or of a file pick opened, once the reads that
; are to succeed have passed.
fault_due:
        push    ax
        push    bx
        mov     al, [cs:ctl + 23]
        or      al, al
        jz      .no
        cmp     al, FAULT_STDIN
        jne     .file
        or      bx, bx
        jnz     .no
        jmp     .count
.file:
        or      bh, bh
        jnz     .no
        cmp     byte [cs:opened + bx], 0
        je      .no
.count:
        mov     ax, [cs:reads_passed]
        cmp     ax, [cs:ctl + 24]
        jae     .due
        inc     word [cs:reads_passed]
.no:
        pop     bx
        pop     ax
        clc
        ret
.due:
        pop     bx
        pop     ax
        stc
        ret

; A read that fails: the carry flag and an error code, the other registers
; as pick passed them. In the critical-error mode INT 24h is asked first;
; Ignore lets the read go to DOS after all.
failed_read:
        pushf
        cmp     byte [cs:result + 35], 0xFF
        je      .counted
        inc     byte [cs:result + 35]
.counted:
        cmp     byte [cs:ctl + 23], FAULT_CRITICAL
        jne     .plain
        call    raise_critical
        jnc     .ignored
        popf
        mov     ax, FAIL_ON_INT24
        stc
        jmp     return_to_pick
.ignored:
        popf
        jmp     int21_through
.plain:
        popf
        mov     ax, READ_FAULT
        stc
        jmp     return_to_pick

; INT 24h as DOS raises it for a read fault in the data area of drive C:
; (Fail, Retry and Ignore allowed), asked again after Retry up to
; RETRY_LIMIT times. CF set when the call is to fail (Fail, or Retry given
; up), clear for Ignore. Abort ends pick here, past its exit handlers, as
; DOS does.
raise_critical:
        push    ax
        push    bx
        push    cx
        push    dx
        push    si
        push    di
        push    bp
        push    ds
        push    es
        mov     cx, RETRY_LIMIT
.again:
        push    cx
        mov     ax, 0x3E02
        mov     di, 0x000B              ; read fault
        mov     bp, cs
        mov     si, fake_device
        int     0x24
        pop     cx
        mov     [cs:result + 41], al
        cmp     byte [cs:result + 40], 0xFF
        je      .counted
        inc     byte [cs:result + 40]
.counted:
        cmp     al, 1
        jne     .answered
        loop    .again
        jmp     .fail                   ; Retry for ever: given up
.answered:
        cmp     al, 2
        je      .abort
        cmp     al, 3
        je      .fail
        clc                             ; Ignore
        jmp     .done
.fail:
        stc
.done:
        pop     es
        pop     ds
        pop     bp
        pop     di
        pop     si
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        ret
.abort:
        mov     ax, 0x4C00
        pushf
        call    far [cs:old21]

; The timer: a run that takes longer than WATCHDOG_TICKS is ended with
; exit code HUNG, here when DOS is not busy, or else at its next INT 21h or
; INT 29h, so that one hung run cannot stop the runs after it.
timer_hook:
        pushf
        call    far [cs:old08]          ; the BIOS's tick, and the end of the IRQ
        cmp     byte [cs:counting], 0
        je      .done
        inc     word [cs:ticks]
        cmp     word [cs:ticks], WATCHDOG_TICKS
        jb      .done
        mov     byte [cs:overdue], 1    ; the next INT 21h or INT 29h ends it
        push    bx
        push    ds
        lds     bx, [cs:in_dos]
        cmp     byte [bx], 0
        pop     ds
        pop     bx
        jne     .done
        mov     ax, 0x4C00 | HUNG
        int     0x21
.done:
        iret

; INT DCh on a machine that has none: counted, nothing else.
key_table_trap:
        inc     word [cs:result + 46]
        iret

; The interpreter's INT 24h handler as the host stands in for it: the user
; typed A for Abort.
interpreter_int24:
        mov     al, 2
        iret

; Fills the BIOS buffer from the script. CF set when the script is used up,
; the buffer is empty and pick has polled IDLE_LIMIT times since a key.
feed_keys:
        push    ax
        push    bx
        push    cx
        push    ds
        push    cs
        pop     ds
.more:
        mov     bx, [keys_next]
        cmp     bx, [keys_total]
        jae     .script_done
        shl     bx, 1
        add     bx, [keys_at]
        mov     cx, [bx]
        cmp     cx, KEY_PAUSE
        jne     .feed
        call    buffer_empty
        jnz     .fed                    ; keys before the pause still wait
        inc     word [keys_next]        ; this poll finds nothing
        jmp     .fed
.feed:
        mov     ah, 0x05
        int     0x16
        or      al, al
        jnz     .fed                    ; buffer full
        inc     word [keys_next]
        jmp     .more
.script_done:
        call    buffer_empty
        jnz     .fed
        call    count_idle
        jb      .waiting
        pop     ds
        pop     cx
        pop     bx
        pop     ax
        stc
        ret
.fed:
        mov     word [idle], 0
        mov     word [idle + 2], 0
.waiting:
        pop     ds
        pop     cx
        pop     bx
        pop     ax
        clc
        ret

; One more poll without a key: CF set while fewer than IDLE_LIMIT (DS is
; this segment).
count_idle:
        add     word [idle], 1
        adc     word [idle + 2], 0
        cmp     word [idle + 2], IDLE_LIMIT >> 16
        jne     .done
        cmp     word [idle], IDLE_LIMIT & 0xFFFF
.done:
        ret

; ZF set when the BIOS keyboard buffer is empty.
buffer_empty:
        push    ax
        push    ds
        mov     ax, 0x40
        mov     ds, ax
        mov     ax, [0x1A]
        cmp     ax, [0x1C]
        pop     ds
        pop     ax
        ret

; The scenario's key interrupt: logs the registers, answers the next DX of
; the script, then 0xFFFF. Once the answers are used up it ends pick with
; 125 after IDLE_LIMIT calls in a row without a key.
key_interrupt:
        note_stack
        push    ax
        push    si
        push    ds
        push    cs
        pop     ds
        add     word [keyint_calls], 1
        adc     word [keyint_calls + 2], 0
        mov     si, [log_count]
        cmp     si, LOG_LIMIT
        jae     .logged
        inc     word [log_count]
        shl     si, 1
        shl     si, 1
        shl     si, 1
        mov     [call_log + si], ax
        mov     [call_log + si + 2], bx
        mov     [call_log + si + 4], cx
        mov     [call_log + si + 6], dx
.logged:
        mov     si, [answers_next]
        cmp     si, [answers_total]
        jae     .used_up
        inc     word [answers_next]
        shl     si, 1
        add     si, [answers_at]
        mov     dx, [si]
        mov     word [idle], 0
        mov     word [idle + 2], 0
        jmp     .done
.used_up:
        mov     dx, 0xFFFF
        call    buffer_empty
        jnz     .done
        mov     si, [keys_next]
        cmp     si, [keys_total]
        jb      .done
        call    count_idle
        jb      .done
        mov     ax, 0x4C00 | KEYS_RAN_OUT
        int     0x21
.done:
        pop     ds
        pop     si
        pop     ax
        test    byte [cs:ctl + 22], MODE_SPOIL
        jz      .kept
        call    spoil_upper
.kept:
        iret

; AX = keys of the script that never reached pick (not fed, or still in the
; BIOS buffer).
keys_not_delivered:
        mov     ax, [keys_total]
        sub     ax, [keys_next]
        push    ds
        mov     bx, 0x40
        mov     ds, bx
        mov     bx, [0x1C]
        sub     bx, [0x1A]
        jns     .counted
        add     bx, [0x82]              ; the buffer wrapped: end - start
        sub     bx, [0x80]
.counted:
        shr     bx, 1
        add     ax, bx
        pop     ds
        ret

; --- What pick must leave alone ---------------------------------------------

; The regions copied before the run and compared after it: the vector
; table, this block (its MCB, the PSP, the code and everything up to the
; working data), the batch block and the environment, each with its MCB.
; CF when there is no memory for the copy.
set_regions:
        mov     word [region_len], 1024
        mov     ax, cs
        dec     ax
        mov     [region_seg + 2], ax
        mov     word [region_len + 2], 16 + checked_end
        mov     ax, [batch_seg]
        or      ax, ax
        jz      .no_block
        dec     ax
        mov     [region_seg + 4], ax
        mov     word [region_len + 4], 16 + BATCH_PARAS * 16
        mov     ax, [position_offset]
        add     ax, 16
        mov     [allowed_at + 4], ax
.no_block:
        mov     ax, [env_seg]
        dec     ax
        mov     [region_seg + 6], ax
        mov     ax, [env_paras]
        inc     ax
        mov     cl, 4
        shl     ax, cl
        mov     [region_len + 6], ax
        add     ax, [region_len]
        add     ax, [region_len + 2]
        add     ax, [region_len + 4]
        add     ax, 15
        shr     ax, cl
        mov     bx, ax
        mov     ah, 0x48
        int     0x21
        jc      .done
        mov     [snapshot_seg], ax
.done:
        ret

take_snapshot:
        push    ds
        push    es
        mov     es, [snapshot_seg]
        xor     di, di
        xor     bx, bx
.next:
        mov     cx, [cs:region_len + bx]
        mov     ds, [cs:region_seg + bx]
        xor     si, si
        rep     movsb
        add     bx, 2
        cmp     bx, REGIONS * 2
        jb      .next
        pop     es
        pop     ds
        ret

compare_regions:
        push    ds
        push    es
        mov     es, [snapshot_seg]
        xor     di, di
        xor     bx, bx
.region:
        mov     cx, [cs:region_len + bx]
        mov     ds, [cs:region_seg + bx]
        xor     si, si
.scan:
        jcxz    .next
        repe    cmpsb
        je      .next
        call    note_change
        jmp     .scan
.next:
        add     bx, 2
        cmp     bx, REGIONS * 2
        jb      .region
        pop     es
        pop     ds
        ret

; The byte before DS:SI changed (ES:DI its copy) in region BX / 2: counted
; and logged, unless it is one of the four-byte fields of allowed_at.
note_change:
        push    ax
        push    dx
        push    bp
        mov     ax, si
        dec     ax                      ; offset in the region
        xor     bp, bp
.allowed:
        cmp     bx, [cs:allowed_region + bp]
        jne     .other
        mov     dx, ax
        sub     dx, [cs:allowed_at + bp]
        cmp     dx, 4
        jb      .done
.other:
        add     bp, 2
        cmp     bp, ALLOWED * 2
        jb      .allowed
        inc     word [cs:result + 24]
        mov     bp, [cs:result + 42]
        cmp     bp, CHANGE_LIMIT
        jae     .done
        inc     word [cs:result + 42]
        push    ax
        mov     ax, 6
        mul     bp
        mov     bp, ax
        mov     ax, [cs:log_count]
        shl     ax, 1
        shl     ax, 1
        shl     ax, 1
        add     bp, ax
        pop     ax
        mov     dx, bx
        shr     dx, 1
        mov     [cs:call_log + bp], dl
        mov     byte [cs:call_log + bp + 1], 0
        mov     [cs:call_log + bp + 2], ax
        mov     dl, [es:di - 1]
        mov     [cs:call_log + bp + 4], dl
        mov     dl, [si - 1]
        mov     [cs:call_log + bp + 5], dl
.done:
        pop     bp
        pop     dx
        pop     ax
        ret

; --- Files ------------------------------------------------------------------

; Reads the file DX into ctl. CF on failure.
read_whole:
        mov     ax, 0x3D00
        int     0x21
        jc      .done
        mov     bx, ax
        mov     ah, 0x3F
        mov     cx, CTL_SIZE
        mov     dx, ctl
        int     0x21
        pushf
        mov     ah, 0x3E
        int     0x21
        popf
.done:
        ret

write_results:
        mov     word [result], 'PK'
        mov     word [result + 2], 'R1'
        mov     dx, name_result
        mov     cx, [log_count]
        shl     cx, 1
        shl     cx, 1
        shl     cx, 1
        mov     ax, [result + 42]   ; 6 bytes each
        mov     bx, ax
        shl     ax, 1
        add     ax, bx
        shl     ax, 1
        add     cx, ax
        add     cx, RESULT_HEADER
        mov     ax, cs
        mov     si, result
        call    write_file
        mov     dx, name_console
        mov     ax, [capture_seg]
        or      ax, ax
        jz      .done
        mov     cx, [capture_len]
        xor     si, si
        call    write_file
.done:
        ret

; Creates file DX (in this segment) and writes CX bytes from AX:SI.
write_file:
        push    cx
        push    ax
        mov     ah, 0x3C
        xor     cx, cx
        int     0x21
        pop     bx                      ; the data's segment
        pop     cx
        jc      .done
        push    ds
        mov     ds, bx
        mov     bx, ax
        mov     dx, si
        mov     ah, 0x40
        int     0x21
        mov     ah, 0x3E
        int     0x21
        pop     ds
.done:
        ret

; --- The one 386 part: entered only in the spoiling mode -------------------
cpu 386

; The upper half of %1 (whose low half is %2) becomes junk xor %3.
%macro spoil 3
        ror     %1, 16
        mov     %2, [cs:junk]
        xor     %2, %3
        ror     %1, 16
%endmacro

; The upper halves of EAX, EBX, ECX, EDX, ESI, EDI and EBP changed, to
; values that change from call to call; the low halves and the flags kept.
spoil_upper:
        pushf
        add     word [cs:junk], 0x3B1D
        spoil   eax, ax, 0x0000
        spoil   ebx, bx, 0xFFFF
        spoil   ecx, cx, 0x5555
        spoil   edx, dx, 0xAAAA
        spoil   esi, si, 0x0F0F
        spoil   edi, di, 0xF0F0
        spoil   ebp, bp, 0x3C3C
        popf
        ret
cpu 8086

; --- What pick looks for in this block --------------------------------------

; DOS 5: BB 04 00 B4 48 CD 21, the word 18 bytes after its first byte.
; DOS 3: B4 0D CD 21, the word 7 bytes after its first byte. Both words name
; the batch segment variable. The bytes are data: nothing runs them.
signature5:
        db      0xBB, 0x04, 0x00, 0xB4, 0x48, 0xCD, 0x21
        times 18 - ($ - signature5) db 0x90
        dw      batch_variable
signature3:
        db      0xB4, 0x0D, 0xCD, 0x21
        times 7 - ($ - signature3) db 0x90
        dw      batch_variable
signature_end:
batch_variable:
        dw      0

; --- Data -------------------------------------------------------------------

name_ctl        db "PICK.CTL", 0
name_pick       db "C:\PICK.EXE", 0
name_stdin      db "STDIN.TXT", 0
name_stdout     db "STDOUT.TXT", 0
name_stderr     db "STDERR.TXT", 0
name_result     db "RESULT.BIN", 0
name_console    db "CONSOLE.BIN", 0

exec_block:
        dw      0                       ; environment segment
        dw      tail_buffer, 0          ; command tail; segment filled below
        dw      0x5C, 0                 ; FCBs: this PSP's
        dw      0x6C, 0

; The header of a block device, for BP:SI of INT 24h.
fake_device:
        dd      -1
        dw      0x0000                  ; attributes: block device
        dw      0, 0
        db      1, 0, 0, 0, 0, 0, 0, 0

; Everything from here on is the host's working data: pick's run changes it.
checked_end:

counting        db 0
call_through    db 0
overdue         db 0
dos330          db 0
function        db 0
own_segment     dw 0
lowest_sp       dw 0xFFFF
vectors_hooked  db 0
key_hooked      db 0
key_table_held  db 0
parent_changed  db 0
dos_major       db 0
        align 4
count_all       dd 0
count_read      dd 0
capture_len     dd 0
idle            dd 0
keyint_calls    dd 0
old21           dd 0
old29           dd 0
old_key         dd 0
old24           dd 0
old08           dd 0
in_dos          dd 0
capture_seg     dw 0
env_seg         dw 0
batch_seg       dw 0
fake_psp        dw 0
parent_saved    dw 0
owner_saved     dw 0
position_offset dw 0
name_offset     dw 0
saved_ss        dw 0
saved_sp        dw 0
saved_handles   dw 0, 0, 0
keys_at         dw 0
keys_total      dw 0
keys_next       dw 0
answers_at      dw 0
answers_total   dw 0
answers_next    dw 0
tail_at         dw 0
env_at          dw 0
batch_name_at   dw 0
log_count       dw 0
env_paras       dw 0
snapshot_seg    dw 0
function_bx     dw 0
reads_passed    dw 0
ticks           dw 0
junk            dw 0x9D3B
region_seg      dw 0, 0, 0, 0
region_len      dw 0, 0, 0, 0
; The four-byte fields that may change, by region (times 2) and offset:
; the INT 22h vector and the SS:SP field of this PSP, both set by DOS when
; it starts pick, and the batch position.
allowed_region  dw 0, 2, 4
allowed_at      dw 0x22 * 4, 16 + 0x2E, 0xFFFF

section .bss
zeroed_start:
result          resb RESULT_HEADER
call_log        resb LOG_LIMIT * 8 + CHANGE_LIMIT * 6
opened          resb 256                ; 1 for each handle pick opened
tail_buffer     resb 128
zeroed_end:
ctl             resb CTL_SIZE
                resb 2048
stack_top:

