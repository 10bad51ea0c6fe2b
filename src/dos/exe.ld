/* The small-model DOS executable: a 32-byte MZ header with no relocations,
   then the code (CS:0000, up to 64 KiB), then the data segment's image.

   Data segment (DS = SS = ES): nothing at 0000-000F, then constants and
   initialised data, .bss, and the stack up to FFFEh. DS is chosen so that the
   data image starts where the code ends, and no segment fix-ups are needed.

   Far storage: static storage behind the system's blocks (the ...Storage
   arrays, reached only through blocks) lies after the data segment, at
   DS:10000h onwards as the linker counts; a block's segment is DS plus the
   address over 16 (src/dos/blocks.cpp). The header's minimum allocation
   covers the rest of the data segment and the far storage, and equals the
   maximum, so DOS gives the program just that and keeps the rest for the
   heap. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_RESERVE = 0x2000;
DATA_TOP = 0xFFFE;

/* Each segment counts its own addresses; FILE counts the bytes of the .EXE. */
MEMORY
{
  HEADER (r)  : ORIGIN = 0,       LENGTH = 32
  CODE (rx)   : ORIGIN = 0,       LENGTH = 64K
  DATA (rw)   : ORIGIN = 0x10,    LENGTH = 64K - 0x10
  FAR (rw)    : ORIGIN = 0x10000, LENGTH = 64K
  FILE (r)    : ORIGIN = 0,       LENGTH = 256K
}

SECTIONS
{
  .header :
  {
    SHORT(0x5A4D)                                  /* "MZ" */
    SHORT(__file_size % 512)                       /* bytes in the last page */
    SHORT((__file_size + 511) / 512)               /* pages */
    SHORT(0)                                       /* relocations */
    SHORT(2)                                       /* header paragraphs */
    SHORT(__min_alloc)                             /* paragraphs after the image */
    SHORT(__min_alloc)                             /* and no more */
    SHORT(__data_segment_delta)                    /* SS, from the load segment */
    SHORT(__stack_top)                             /* SP */
    SHORT(0)                                       /* checksum, unused */
    SHORT(_start)                                  /* IP */
    SHORT(0)                                       /* CS, from the load segment */
    SHORT(0x1C)                                    /* relocation table */
    SHORT(0)                                       /* overlay */
    . = 32;
  } > HEADER AT> FILE

  .text :
  {
    *(.text.start)
    *(.text .text.*)
    . = ALIGN(16);
  } > CODE AT> FILE
  __code_size = SIZEOF(.text);

  .data : ALIGN(16)
  {
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    . = ALIGN(16);
  } > DATA AT> FILE
  __data_image_end = ADDR(.data) + SIZEOF(.data);
  __file_size = 32 + SIZEOF(.text) + SIZEOF(.data);

  .farbss (NOLOAD) :
  {
    *(.bss.*Storage)
    . = ALIGN(16);
  } > FAR
  __far_size = SIZEOF(.farbss);

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  } > DATA
  __stack_top = DATA_TOP;
  __data_size = __bss_end + STACK_RESERVE;
  __min_alloc = (0x10000 - __data_image_end) / 16 + SIZEOF(.farbss) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) *(.fini_array*) }
}

/* DS:ADDR(.data) is the first byte after the code. */
__data_segment_delta = (LOADADDR(.data) - LOADADDR(.text) - ADDR(.data)) / 16;

ASSERT(SIZEOF(.text) <= 0x10000, "QUARRYTN.EXE: the code exceeds its 64 KiB segment")
ASSERT(ADDR(.data) % 16 == 0, "QUARRYTN.EXE: the data image must start on a paragraph")
ASSERT(__bss_end + STACK_RESERVE <= DATA_TOP,
       "QUARRYTN.EXE: data, bss and the 8 KiB stack exceed the 64 KiB data segment")
ASSERT(SIZEOF(.farbss) <= 0x10000,
       "QUARRYTN.EXE: far storage exceeds its 64 KiB")
