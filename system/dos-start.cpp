// MS-DOS: a tiny-model .EXE on a 386 or later, calling DOS through INT 21h. There is no C
// library underneath, so this file holds the start-up code, the splitting of the command line
// and the few memory functions the compiler calls.
//
// The code is 32-bit code with operand prefixes, run in real mode: every segment register
// holds the PSP's segment, so code, data and stack share one 64 KiB segment and every pointer
// is an offset into it. dos.ld lays the image out behind an MZ header.

#include <cstddef>
#include <cstdint>

#include "system/dos-calls.h"
#include "system/process.h"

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

// What the compiler may call: the memory functions of the C library, and the one that
// std::string_view calls for a position out of range, which the tool never passes. This file is
// compiled freestanding, so that these loops do not become calls to themselves.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<char*>(to);
  const auto* in = static_cast<const char*>(from);
  while (size-- > 0)
    *out++ = *in++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<char*>(to);
  const auto* in = static_cast<const char*>(from);
  if (out < in) {
    while (size-- > 0)
      *out++ = *in++;
  } else {
    while (size-- > 0)
      out[size] = in[size];
  }
  return to;
}

void* memset(void* to, int value, std::size_t size) {
  auto* out = static_cast<char*>(to);
  while (size-- > 0)
    *out++ = static_cast<char>(value);
  return to;
}

void* memchr(const void* bytes, int value, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (; size > 0; --size, ++at) {
    if (*at == static_cast<unsigned char>(value))
      return const_cast<unsigned char*>(at);
  }
  return nullptr;
}

int memcmp(const void* a, const void* b, std::size_t size) {
  const auto* first = static_cast<const unsigned char*>(a);
  const auto* second = static_cast<const unsigned char*>(b);
  for (; size > 0; --size, ++first, ++second) {
    if (*first != *second)
      return *first < *second ? -1 : 1;
  }
  return 0;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}

}  // extern "C"

namespace std {

void __throw_out_of_range_fmt(const char* /*format*/, ...) {  // NOLINT
  vornak::dos::exit(1);
}

}  // namespace std

namespace vornak {

namespace {

// The command tail holds at most 127 bytes: every argument with its NUL fits in 128, and no
// more than 64 arguments fit in it.
char words[128];
const char* values[64];

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

Arguments start_up(int /*argc*/, char** /*argv*/) {
  dos::catch_break();
  // The command tail lies in the PSP at 81h, its length at 80h: blanks separate arguments and
  // double quotes group blanks into one, the quotes themselves left out, as the DOS C start-up
  // code split it. A CR ends it.
  const auto* tail = reinterpret_cast<const char*>(0x81);
  const std::size_t length = *reinterpret_cast<const unsigned char*>(0x80);
  std::size_t count = 0;
  std::size_t used = 0;
  for (std::size_t at = 0; count < sizeof values / sizeof values[0];) {
    while (at < length && is_blank(tail[at]))
      ++at;
    if (at >= length || tail[at] == '\r')
      break;
    values[count++] = words + used;
    bool quoted = false;
    for (; at < length && tail[at] != '\r' && (quoted || !is_blank(tail[at])); ++at) {
      if (tail[at] == '"') {
        quoted = !quoted;
      } else if (used + 1 < sizeof words) {
        words[used++] = tail[at];
      }
    }
    words[used] = '\0';
    if (used + 1 < sizeof words)
      ++used;
  }
  return {count, values};
}

}  // namespace vornak
