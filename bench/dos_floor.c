/* The MS-DOS edition's floor: the system work of a run under DOS and nothing else, by the
 * simplest means. The list is read whole in 4096-byte reads into one buffer; then for each
 * output NAME of SIZE bytes a new file NAME.$00 is made with function 5Bh (which, like the tool,
 * never touches a file that bears the name) and given SIZE bytes in 4096-byte writes, all from
 * that one buffer, and closed. Once all are written, each old file is renamed aside to NAME.~00
 * and the new one renamed into its place, since DOS renames over no file; once all are in place,
 * the old ones are removed. The new files hold other bytes than a run's, of the same sizes.
 * usage: DFLOOR LIST NAME SIZE [NAME SIZE]...   (exit status 0, or 1 at the first failure)
 * Built as VORNAK.EXE is: clang's 16-bit i386 code, linked by cmake/dos.ld (see bench/run.sh). */

/* The MZ header and the start-up code, as the tool's own (system/dos/start.cpp): one 64 KiB
 * segment for code, data and stack, every segment register the PSP's. */
__asm__(
    "  .section .mzheader, \"a\", @progbits\n"
    "  .ascii \"MZ\"\n"
    "  .word __mz_last_page_bytes, __mz_pages, 0, 2, __mz_min_paragraphs, 0xffff, 0xfff0, 0xfffc\n"
    "  .word 0, 0x100, 0xfff0, 0x1c, 0, 0, 0\n"
    "  .section .startup, \"ax\", @progbits\n"
    "  .globl _start\n"
    "_start:\n"
    "  movw %cs, %ax\n"
    "  movw %ax, %ds\n"
    "  movw %ax, %es\n"
    "  cli\n"
    "  movw %ax, %ss\n"
    "  movl $0xfffc, %esp\n"
    "  sti\n"
    "  cld\n"
    "  movw $__bss_start, %di\n"
    "  movw $__bss_end, %cx\n"
    "  subw %di, %cx\n"
    "  xorb %al, %al\n"
    "  rep stosb\n"
    "  calll floor_main\n"
    "  movb $0x4c, %ah\n"
    "  int $0x21\n");

enum { buffer_size = 4096, most = 4 };

struct registers {
  unsigned short ax, bx, cx, dx, di;
};

/* INT 21h; nonzero when DOS reports no error (carry clear). */
static int dos(struct registers* r) {
  unsigned char carry;
  __asm__ volatile("clc\n\tint $0x21"
                   : "+a"(r->ax), "+b"(r->bx), "+c"(r->cx), "+d"(r->dx), "+D"(r->di), "=@ccc"(carry)
                   :
                   : "si", "memory");
  return !carry;
}

static unsigned short offset(const void* pointer) {
  return (unsigned short)(unsigned long)pointer;
}

static char buffer[buffer_size];

struct output {
  const char* name;
  unsigned long size;
  char fresh[16];
  char aside[16];
};

static struct output outputs[most];

/* NAME with its extension replaced by MARKER and "00". */
static void derive(const char* name, char marker, char* derived) {
  int at = 0;
  for (; name[at] != '\0' && name[at] != '.' && at < 8; ++at)
    derived[at] = name[at];
  derived[at++] = '.';
  derived[at++] = marker;
  derived[at++] = '0';
  derived[at++] = '0';
  derived[at] = '\0';
}

static int open_file(const char* name, unsigned short* handle) {
  struct registers r = {0x3D00, 0, 0, offset(name), 0};
  if (!dos(&r))
    return 0;
  *handle = r.ax;
  return 1;
}

static int close_file(unsigned short handle) {
  struct registers r = {0x3E00, handle, 0, 0, 0};
  return dos(&r);
}

static int rename_file(const char* from, const char* to) {
  struct registers r = {0x5600, 0, 0, offset(from), offset(to)};
  return dos(&r);
}

static int remove_file(const char* name) {
  struct registers r = {0x4100, 0, 0, offset(name), 0};
  return dos(&r);
}

static int read_list(const char* name) {
  unsigned short handle;
  if (!open_file(name, &handle))
    return 0;
  for (;;) {
    struct registers r = {0x3F00, handle, buffer_size, offset(buffer), 0};
    if (!dos(&r))
      return 0;
    if (r.ax == 0)
      break;
  }
  return close_file(handle);
}

static int write_new(struct output* out) {
  struct registers made = {0x5B00, 0, 0, offset(out->fresh), 0};
  if (!dos(&made))
    return 0;
  const unsigned short handle = made.ax;
  for (unsigned long left = out->size; left > 0;) {
    const unsigned short part = left < buffer_size ? (unsigned short)left : buffer_size;
    struct registers r = {0x4000, handle, part, offset(buffer), 0};
    if (!dos(&r) || r.ax != part)
      return 0;
    left -= part;
  }
  return close_file(handle);
}

/* The command line's next word, made a string where it stands. */
static char* next_word(char** at) {
  char* word = *at;
  while (*word == ' ' || *word == '\t')
    ++word;
  if (*word == '\r' || *word == '\0')
    return 0;
  char* end = word;
  while (*end != ' ' && *end != '\t' && *end != '\r' && *end != '\0')
    ++end;
  *at = *end == '\0' ? end : end + 1;
  *end = '\0';
  return word;
}

int floor_main(void) {
  /* The PSP's command tail: its length at 80h, the text behind it, ended by a CR. */
  char* tail = (char*)0x81;
  tail[*(volatile unsigned char*)0x80] = '\0';
  const char* list = next_word(&tail);
  if (list == 0)
    return 1;
  int count = 0;
  for (const char* name; count < most && (name = next_word(&tail)) != 0; ++count) {
    const char* digits = next_word(&tail);
    if (digits == 0)
      return 1;
    outputs[count].name = name;
    for (; *digits >= '0' && *digits <= '9'; ++digits)
      outputs[count].size = outputs[count].size * 10 + (unsigned long)(*digits - '0');
    derive(name, '$', outputs[count].fresh);
    derive(name, '~', outputs[count].aside);
  }
  if (!read_list(list))
    return 1;
  for (int at = 0; at < count; ++at) {
    if (!write_new(&outputs[at]))
      return 1;
  }
  for (int at = 0; at < count; ++at) {
    if (!rename_file(outputs[at].name, outputs[at].aside) || !rename_file(outputs[at].fresh, outputs[at].name))
      return 1;
  }
  for (int at = 0; at < count; ++at) {
    if (!remove_file(outputs[at].aside))
      return 1;
  }
  return 0;
}
