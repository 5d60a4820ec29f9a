; The boot code of the distribution floppy (a data disk, not a system disk),
; in the PC-9800's own terms: the PC/AT code that mformat writes would call
; BIOS services a PC-98 does not have. It writes a line to the text screen
; directly (text memory at A000h, attributes at A200h) and stops; the user
; puts in a system disk and resets.
;
; Assembled flat and put at offset 3Eh of the boot sector, after the BIOS
; parameter block; the jump at offset 0 leads here. The IPL loads the sector
; at 1FC0h:0000h, but nothing here depends on where it stands.

bits 16
ROW             equ 12
COLUMN          equ 4
ATTRIBUTE       equ 0E1h            ; white, shown

start:
        cli
        call    .here
.here:  pop     si
        add     si, message - .here
        push    cs
        pop     ds
        mov     ax, 0A000h
        mov     es, ax
        mov     di, (ROW * 80 + COLUMN) * 2
        cld
        xor     ah, ah
.next:  lodsb
        or      al, al
        jz      .stop
        mov     [es:di + 2000h], word ATTRIBUTE     ; A200h:offset
        stosw
        jmp     .next
.stop:  hlt
        jmp     .stop

message db "pick data disk, not a system disk: start MS-DOS from a system disk.", 0
