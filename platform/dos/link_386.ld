/* Links PICK386.EXE: an MZ header, then one image that runs with CS = DS = SS =
   the PSP's segment, at offset 0x100 as a .COM would, inside one 64 KiB
   segment. The header is written here so that its sizes follow the image.
   The loader adds the load segment (PSP + 0x10) to the header's CS and SS;
   0xFFF0 takes them back to the PSP, 16-bit arithmetic wrapping. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

HEADER_BYTES = 32;                /* the fixed part of the header, no relocations */
STACK_TOP = 0xFFFE;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT((HEADER_BYTES + _image_end - 0x100) % 512) /* bytes in the last page */
    SHORT((HEADER_BYTES + _image_end - 0x100 + 511) / 512) /* pages of 512 */
    SHORT(0)                                        /* relocation entries */
    SHORT(HEADER_BYTES / 16)                        /* header paragraphs */
    SHORT(_extra_paragraphs)                        /* minimum extra paragraphs */
    SHORT(_extra_paragraphs)                        /* maximum: no more than 64 KiB */
    SHORT(0xFFF0)                                   /* SS, relative to the load segment */
    SHORT(STACK_TOP)                                /* SP */
    SHORT(0)                                        /* checksum, unused */
    SHORT(_start)                                   /* IP */
    SHORT(0xFFF0)                                   /* CS, relative */
    SHORT(0x1C)                                     /* relocation table offset */
    SHORT(0)                                        /* overlay number */
    FILL(0)
    . = HEADER_BYTES;
  }

  .text 0x100 : AT(HEADER_BYTES)
  {
    *(.startup)
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data :
  {
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  _image_end = .;

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  /* The rest of the segment, after the loaded image, is BSS, heap and stack. */
  _extra_paragraphs = (0x10000 - _image_end) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) }
}

/* PICK386_EXE_LIMIT comes from the build (platform/dos/CMakeLists.txt). */
ASSERT(_image_end - 0x100 + HEADER_BYTES <= PICK386_EXE_LIMIT, "PICK386.EXE weighs more than its limit")
ASSERT(__bss_end < 0xC000, "BSS leaves no room for heap and stack")
