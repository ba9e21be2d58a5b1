/* VORNAK.EXE for MS-DOS: an MZ header, then one image that DOS loads at PSP:0100h, with code,
   data, the zeroed BSS and the stack in the one 64 KiB segment of the PSP. Linked as ELF, which
   LLVM's plugin takes part in; objcopy writes the loaded sections out as the bare file. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

SECTIONS
{
  .mzheader 0 : AT(0) { KEEP(*(.mzheader)) }
  .text 0x100 : AT(0x20) { KEEP(*(.startup)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Constructors would need start-up code that runs them; there must be none. */
  .init_array : { __init_start = .; *(.init_array .init_array.* .ctors .ctors.*) __init_end = .; }
  __image_end = .;
  .bss (NOLOAD) : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.llvm_addrsig) }

  __mz_file_size = 0x20 + (__image_end - 0x100);
  __mz_pages = (__mz_file_size + 511) / 512;
  __mz_last_page_bytes = __mz_file_size % 512;
  /* Enough memory behind the image for the whole segment: BSS and stack. */
  __mz_min_paragraphs = (0x10000 - __image_end + 15) / 16;

  ASSERT(__init_start == __init_end, "VORNAK.EXE: no static constructors allowed")
  /* The run keeps its buffers on the stack, which grows down from FFFCh: five of 4 KiB, the
     outputs' with 128 bytes more each. The deepest run of the DOS suites, measured by filling the
     stack with a pattern at start-up and finding the lowest byte changed at the end, reached
     23.1 KiB below the top (the fault build's seam included); 24 KiB are kept. */
  ASSERT(__bss_end <= 0x10000 - 0x6000, "VORNAK.EXE: code and data leave too little stack")
}
