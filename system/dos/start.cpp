// MS-DOS: a tiny-model .EXE on a 386 or later, calling DOS through INT 21h: its MZ header and the
// start-up code that runs main. There is no C library underneath: libc.cpp holds the few
// functions the compiler calls, process.cpp the splitting of the command line.
//
// The code is 32-bit code with operand prefixes, run in real mode: every segment register
// holds the PSP's segment, so code, data and stack share one 64 KiB segment and every pointer
// is an offset into it. dos.ld lays the image out behind an MZ header.

#include "system/dos/calls.h"

// The MZ header: CS and SS of FFF0h, relative to the load segment just behind the PSP, are the
// PSP's own segment, and IP 100h starts the image where the linker put it. The sizes come from
// dos.ld. The 66h prefixes of `calll` and `movl` are what 32-bit code in real mode needs.
asm(R"(
  .section .mzheader, "a", @progbits
  .ascii "MZ"
  .word __mz_last_page_bytes
  .word __mz_pages
  .word 0
  .word 2
  .word __mz_min_paragraphs
  .word 0xffff
  .word 0xfff0
  .word 0xfffc
  .word 0
  .word 0x100
  .word 0xfff0
  .word 0x1c
  .word 0
  .word 0, 0

  .section .startup, "ax", @progbits
  .globl _start
_start:
  movw %cs, %ax
  movw %ax, %ds
  movw %ax, %es
  cli
  movw %ax, %ss
  movl $0xfffc, %esp
  sti
  cld
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  pushl $0
  pushl $0
  calll main
  movb $0x4c, %ah
  int $0x21

  # Ctrl-Break (INT 23h): noted, and DOS goes on with the call it was in. CS is the PSP's
  # segment, like every other, whatever DS holds then.
  .globl vornak_break_handler
vornak_break_handler:
  movb $1, %cs:vornak_break
  iret
)");

extern "C" {
volatile unsigned char vornak_break;
}
