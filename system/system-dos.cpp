// MS-DOS: a tiny-model .EXE on a 386 or later, calling DOS through INT 21h. There is no C
// library underneath, so this file also holds the start-up code, the splitting of the
// command line and the few memory functions the compiler calls.
//
// The code is 32-bit code with operand prefixes, run in real mode: every segment register
// holds the PSP's segment, so code, data and stack share one 64 KiB segment and every pointer
// is an offset into it. dos.ld lays the image out behind an MZ header.

#include <cstddef>
#include <cstdint>

#include "system/system.h"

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
/// Set by the Ctrl-Break handler; zero from the start-up code's clearing of the BSS.
volatile unsigned char vornak_break;
void vornak_break_handler();
}

namespace {

/// The registers of one INT 21h call.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

/// Calls DOS; false when it reports an error (carry set), whose code is then in `ax`.
/// The error code of the last DOS call that failed, for the line on standard error.
std::uint16_t dos_error = 0;

// cppcheck-suppress constParameter ; the assembly writes every register back into `r`
bool dos(Registers& r) {
  bool carry = false;
  asm volatile("int $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(carry)
               :
               : "memory");
  if (carry)
    dos_error = r.ax;
  return !carry;
}

// DOS error codes that the tool's calls meet, and a disk that is full.
constexpr std::uint16_t access_denied = 5;
constexpr std::uint16_t disk_full = 0x27;
// Not DOS's own: the file that standard output goes to.
constexpr std::uint16_t is_standard_output_code = 0x100;

/// A pointer as the 16-bit offset DOS takes with DS or ES.
std::uint16_t offset(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

std::uint16_t handle(vornak::File file) {
  return static_cast<std::uint16_t>(file.handle);
}

bool write_handle(std::uint16_t to, const char* bytes, std::size_t size) {
  while (size > 0) {
    const std::uint16_t chunk = size > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(size);
    Registers r;
    r.ax = 0x4000;
    r.bx = to;
    r.cx = chunk;
    r.dx = offset(bytes);
    // A short write is a full disk.
    if (!dos(r))
      return false;
    if (r.ax != chunk) {
      dos_error = disk_full;
      return false;
    }
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

/// Moves the position of `file` to `offset`, counted from its start.
bool seek_to(std::uint16_t file, std::uint64_t offset) {
  Registers r;
  r.ax = 0x4200;
  r.bx = file;
  r.cx = static_cast<std::uint16_t>(offset >> 16);
  r.dx = static_cast<std::uint16_t>(offset);
  return dos(r);
}

/// Opens or creates the file `name` with DOS function `function` (3Ch or 3Dh and its access
/// mode in AL); false with the DOS error code in `error`.
bool open_handle(std::uint16_t function, const char* name, vornak::File& file, std::uint16_t& error) {
  Registers r;
  r.ax = function;
  r.dx = offset(name);
  if (!dos(r)) {
    error = r.ax;
    return false;
  }
  file.handle = r.ax;
  return true;
}

bool is_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

/// The fully qualified name of `name` made fully canonical, into `name_out`: as TRUENAME
/// (function 60h) gives it, then each part in capitals, cut to 8.3 as DOS stores it and without
/// a trailing point, which DOSBox leaves there.
bool canonical(const char* name, char (&name_out)[128]) {
  char raw[128];
  Registers r;
  r.ax = 0x6000;
  r.si = offset(name);
  r.di = offset(raw);
  if (!dos(r))
    return false;
  std::size_t in = 0;
  std::size_t out = 0;
  while (raw[in] != '\0' && out + 4 < sizeof name_out) {
    if (raw[in] == '\\' || raw[in] == '/') {
      name_out[out++] = '\\';
      ++in;
      continue;
    }
    // One part: up to 8 bytes of name, then a point and up to 3 of extension where it has one.
    std::size_t taken = 0;
    bool extension = false;
    for (; raw[in] != '\0' && raw[in] != '\\' && raw[in] != '/'; ++in) {
      const auto byte = static_cast<unsigned char>(raw[in]);
      if (byte == '.' && !extension) {
        extension = true;
        taken = 0;
        continue;
      }
      const std::size_t width = is_lead_byte(byte) && raw[in + 1] != '\0' ? 2 : 1;
      if (taken + width <= (extension ? 3U : 8U) && out + width + 2 < sizeof name_out) {
        if (extension && taken == 0)
          name_out[out++] = '.';
        name_out[out++] = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : raw[in];
        if (width == 2)
          name_out[out++] = raw[in + 1];
      }
      taken += width;
      in += width - 1;
    }
  }
  name_out[out] = '\0';
  return true;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The first argument, and the DTA that find-first fills in.
char argument[128];
char found[128];
char list_canonical[128];
char name_canonical[128];

/// Replaces a wildcard in the last part of `argument` with the first match, as the DOS C
/// start-up code did; no match leaves the text as it was.
void expand_wildcard(std::size_t length) {
  std::size_t last_part = 0;
  bool wildcard = false;
  for (std::size_t at = 0; at < length; ++at) {
    if (argument[at] == '\\' || argument[at] == '/' || argument[at] == ':') {
      last_part = at + 1;
      wildcard = false;
    } else if (argument[at] == '*' || argument[at] == '?') {
      wildcard = true;
    }
  }
  if (!wildcard)
    return;
  Registers r;
  r.ax = 0x1A00;
  r.dx = offset(found);
  dos(r);
  r = {};
  r.ax = 0x4E00;
  r.dx = offset(argument);
  if (!dos(r))
    return;
  // Find-first leaves the name at offset 1Eh of the DTA, at most 8.3 and a NUL.
  const char* name = found + 0x1E;
  std::size_t at = last_part;
  for (; *name != '\0' && at + 1 < sizeof argument; ++name)
    argument[at++] = *name;
  argument[at] = '\0';
}

}  // namespace

namespace {

/// Calls the multiplex interrupt with `ax` and `bx`; ES:DI as it returns, ES put back after.
bool multiplex(std::uint16_t ax, std::uint16_t bx, std::uint16_t& segment, std::uint16_t& at) {
  std::uint32_t eax = ax, ebx = bx, ecx = 0, edi = 0xFFFF;
  bool carry = false;
  asm volatile("pushw %%es\n\tint $0x2f\n\tmovw %%es, %%cx\n\tpopw %%es"
               : "+a"(eax), "+b"(ebx), "+c"(ecx), "+D"(edi), "=@ccc"(carry)
               :
               : "edx", "esi", "memory");
  segment = static_cast<std::uint16_t>(ecx);
  at = static_cast<std::uint16_t>(edi);
  // A DOS that lacks the call leaves DI as it was given.
  return !carry && at != 0xFFFF;
}

/// Copies `size` bytes from `segment`:`at` into `to`.
void copy_far(std::uint16_t segment, std::uint16_t at, void* to, std::uint16_t size) {
  std::uint32_t esi = at, edi = offset(to), ecx = size, seg = segment;
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
               : "+S"(esi), "+D"(edi), "+c"(ecx)
               : "r"(seg)
               : "memory");
}

/// Moves the position of `file` by `method` (0 start, 1 here, 2 end); the new position.
std::uint32_t seek(std::uint16_t file, std::uint16_t method) {
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4200 | method);
  r.bx = file;
  dos(r);
  return static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
}

/// The last part of the canonical `path` as a directory entry spells it: 8 and 3 bytes, blank-padded.
void entry_name(const char* path, char (&name)[11]) {
  const char* last = path;
  for (const char* at = path; *at != '\0'; ++at) {
    if (*at == '\\')
      last = at + 1;
  }
  for (char& c : name)
    c = ' ';
  std::size_t to = 0;
  for (; *last != '\0'; ++last) {
    if (*last == '.')
      to = 8;
    else if (to < sizeof name)
      name[to++] = *last;
  }
}

/// True when standard output is the file `name`, as after `VORNAK LIST.TXT > IP.LST`. Asked of
/// the name, not of a second handle: DOSBox's FAT driver loses a cluster when the file the
/// shell writes is opened again.
bool is_standard_output_named(const char* name) {
  // A file, not a device, on the drive of `name`.
  Registers r;
  r.ax = 0x4400;
  r.bx = 1;
  if (!dos(r) || (r.dx & 0x80) != 0)
    return false;
  const std::uint16_t info = r.dx;
  char path[128];
  if (!canonical(name, path) || path[1] != ':' || (path[0] - 'A') != (info & 0x3F))
    return false;
  // Size and time of last change, through the handle; the commit makes what the shell wrote reach the directory entry.
  r = {};
  r.ax = 0x6800;
  r.bx = 1;
  dos(r);
  const std::uint32_t here = seek(1, 1);
  const std::uint32_t size = seek(1, 2);
  seek_to(1, here);
  r = {};
  r.ax = 0x5700;
  r.bx = 1;
  if (!dos(r))
    return false;
  const std::uint16_t time = r.cx;
  const std::uint16_t date = r.dx;
  // The same of the named file, from its directory entry (find-first fills the DTA).
  r = {};
  r.ax = 0x1A00;
  r.dx = offset(found);
  dos(r);
  r = {};
  r.ax = 0x4E00;
  r.cx = 0x06;
  r.dx = offset(path);
  if (!dos(r))
    return false;
  std::uint32_t found_size = 0;
  std::uint16_t found_time = 0;
  std::uint16_t found_date = 0;
  __builtin_memcpy(&found_time, found + 0x16, 2);
  __builtin_memcpy(&found_date, found + 0x18, 2);
  __builtin_memcpy(&found_size, found + 0x1A, 4);
  if (found_size != size || found_time != time || found_date != date)
    return false;
  // Where DOS keeps a system file table entry for the handle (INT 2Fh 1220h, then 1216h), it
  // names the file too; DOSBox keeps none, and there the drive, size and time stand for it. A
  // false match refuses a run; it never loses a file.
  std::uint16_t segment = 0;
  std::uint16_t at = 0;
  if (multiplex(0x1220, 1, segment, at)) {
    unsigned char index = 0xFF;
    copy_far(segment, at, &index, 1);
    if (index != 0xFF && multiplex(0x1216, index, segment, at)) {
      unsigned char entry[0x2B];
      copy_far(segment, at, entry, sizeof entry);
      char wanted[11];
      entry_name(path, wanted);
      if (entry[0x20] > ' ') {
        for (std::size_t c = 0; c < sizeof wanted; ++c) {
          if (entry[0x20 + c] != static_cast<unsigned char>(wanted[c]))
            return false;
        }
      }
    }
  }
  return true;
}

const char* list_path = nullptr;

}  // namespace

// What the compiler may call: the memory functions of the C library, and the one that
// std::string_view calls for a position out of range, which the tool never passes.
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
  for (;;) {
    Registers r;
    r.ax = 0x4C01;
    dos(r);
  }
}

}  // namespace std

namespace vornak {

namespace {

/// Copies the next argument of the command tail, from `at` on, into `argument`; its length, 0 when none is left.
std::size_t next_argument(std::size_t& at) {
  // The command tail lies in the PSP at 81h, its length at 80h: blanks separate arguments and
  // double quotes group blanks into one, the quotes themselves left out.
  const auto* tail = reinterpret_cast<const char*>(0x81);
  const std::size_t tail_length = *reinterpret_cast<const unsigned char*>(0x80);
  while (at < tail_length && is_blank(tail[at]))
    ++at;
  std::size_t length = 0;
  bool quoted = false;
  for (; at < tail_length && tail[at] != '\r' && (quoted || !is_blank(tail[at])); ++at) {
    if (tail[at] == '"')
      quoted = !quoted;
    else if (length + 1 < sizeof argument)
      argument[length++] = tail[at];
  }
  argument[length] = '\0';
  return length;
}

}  // namespace

Arguments start_up(int /*argc*/, char** /*argv*/) {
  // DOS puts the old vector back from the PSP when the program ends.
  Registers vector;
  vector.ax = 0x2523;
  vector.dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&vornak_break_handler));
  dos(vector);
  std::size_t at = 0;
  std::size_t length = next_argument(at);
  if (length == 0)
    return {};
  // The list is the first argument, or the second behind "--"; only its name is expanded.
  const bool marked = length == 2 && argument[0] == '-' && argument[1] == '-';
  if (marked && (length = next_argument(at)) == 0)
    return {"--", nullptr};
  const bool help = !marked && length == 2 && argument[0] == '/' && argument[1] == '?';
  if (!help)
    expand_wildcard(length);
  return marked ? Arguments{"--", argument} : Arguments{argument, nullptr};
}

bool slash_asks_help() {
  return true;
}

bool messages_in_english() {
  // LANG in the environment, as FreeDOS programs read it: unset or JA... is Japanese. The
  // environment's segment is at 2Ch in the PSP; it holds NAME=VALUE strings up to an empty one.
  const std::uint16_t segment = *reinterpret_cast<const std::uint16_t*>(0x2C);
  char text[6];
  for (std::uint16_t at = 0; at < 0x7FF0;) {
    copy_far(segment, at, text, sizeof text);
    if (text[0] == '\0')
      return false;
    if (text[0] == 'L' && text[1] == 'A' && text[2] == 'N' && text[3] == 'G' && text[4] == '=') {
      const char first = text[5];
      char second = 0;
      copy_far(segment, static_cast<std::uint16_t>(at + 6), &second, 1);
      const bool japanese = first == '\0' || ((first | 0x20) == 'j' && (second | 0x20) == 'a');
      return !japanese;
    }
    // On to the string behind this one's NUL.
    char c = 1;
    while (c != '\0' && at < 0x7FF0)
      copy_far(segment, at++, &c, 1);
  }
  return false;
}

bool stream_in_utf8(bool /*error*/) {
  return false;
}

int last_error() {
  return dos_error;
}

std::string_view error_text(int code) {
  switch (code) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case access_denied:
      return "access denied";
    case 0x0F:
      return "invalid drive";
    case 0x13:
      return "disk is write-protected";
    case 0x15:
      return "drive not ready";
    case 0x1D:
      return "write fault";
    case 0x1E:
      return "read fault";
    case 0x1F:
      return "general failure";
    case 0x20:
      return "sharing violation";
    case disk_full:
      return "disk full";
    case is_standard_output_code:
      return "standard output goes there";
    default:
      return "DOS error";
  }
}

bool write_standard_output(std::string_view bytes) {
  return write_handle(1, bytes.data(), bytes.size());
}

void write_standard_error(std::string_view bytes) {
  write_handle(2, bytes.data(), bytes.size());
}

namespace {

/// True when the file `name` exists with any of the attribute `bits` (01h read-only, 10h a
/// directory); DOS's "access denied" is then the reason.
bool refused_by_attributes(const char* name, std::uint16_t bits) {
  Registers r;
  r.ax = 0x4300;
  r.dx = offset(name);
  if (!dos(r) || (r.cx & bits) == 0)
    return false;
  dos_error = access_denied;
  return true;
}

}  // namespace

bool open_list(const char* name, File& list) {
  list_path = name;
  // A directory cannot be read as a list.
  if (refused_by_attributes(name, 0x10))
    return false;
  std::uint16_t error = 0;
  return open_handle(0x3D00, name, list, error);
}

bool wait_for_list(const char* /*name*/, File& /*list*/) {
  return true;
}

bool is_standard_output(File /*list*/) {
  return list_path != nullptr && is_standard_output_named(list_path);
}

long read_list(File list, char* bytes, std::size_t size) {
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle(list);
  r.cx = size > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(size);
  r.dx = offset(bytes);
  return dos(r) ? static_cast<long>(r.ax) : -1;
}

bool is_list(File /*list*/, const char* list_name, const char* name) {
  // FAT has no links: one file has one fully qualified name.
  if (!canonical(list_name, list_canonical) || !canonical(name, name_canonical))
    return false;
  std::size_t at = 0;
  for (; list_canonical[at] != '\0' && list_canonical[at] == name_canonical[at]; ++at) {
  }
  return list_canonical[at] == name_canonical[at];
}

bool open_output(const char* name, File& output, bool& created) {
  if (is_standard_output_named(name)) {
    dos_error = is_standard_output_code;
    return false;
  }
  // DOS refuses to open a read-only file for writing, but DOSBox's FAT driver opens it: the
  // attribute is asked first, so a read-only output fails on every DOS alike.
  if (refused_by_attributes(name, 0x11))
    return false;
  created = false;
  std::uint16_t error = 0;
  if (open_handle(0x3D01, name, output, error))
    return true;
  // Created only when missing (error 2): function 3Ch would empty a file that exists.
  created = true;
  return error == 2 && open_handle(0x3C00, name, output, error);
}

bool same_regular_file(File /*a*/, File /*b*/) {
  // The outputs are distinct names in one folder, and FAT has no links; standard output is
  // compared with each output's name before it is opened.
  return false;
}

File standard_output() {
  return File{1};
}

// MS-DOS runs one program at a time: no lock to take, and no other run to replace a file.
Lock lock_output(File /*output*/, bool /*wait*/) {
  return Lock::held;
}

void unlock_output(File /*output*/) {}

Identity identity_of(File /*file*/) {
  return {};
}

bool names_file(const char* /*name*/, File /*output*/) {
  return true;
}

namespace {

// Fixed names in the DOS manner: a run that was cut off leaves one of these at most, and the
// next run takes it over.
constexpr const char* new_names[4] = {"IPMSG32.$$$", "IPMSG16.$$$", "IP_BCAST.$$$", "IP.$$$"};
std::uint16_t old_attributes[4];

bool remove_named(const char* name) {
  Registers r;
  r.ax = 0x4100;
  r.dx = offset(name);
  return dos(r);
}

}  // namespace

void remove_output(const char* name, File& output) {
  // Closed first: a file removed while open is lost from the FAT but not from the handle.
  close_file(output);
  output.handle = -1;
  remove_named(name);
}

bool begin_replacement(std::size_t slot, const char* name, File output, Replacement& replacement) {
  replacement = {output, true};
  // A character device (NUL, a printer) is written where it is.
  Registers r;
  r.ax = 0x4400;
  r.bx = handle(output);
  if (!dos(r) || (r.dx & 0x80) != 0)
    return true;
  r = {};
  r.ax = 0x4300;
  r.dx = offset(name);
  old_attributes[slot] = dos(r) ? r.cx : 0;
  std::uint16_t error = 0;
  File made;
  if (!open_handle(0x3C00, new_names[slot], made, error))
    return error == access_denied;  // the folder takes no new file
  replacement = {made, false};
  return true;
}

bool finish_replacement(std::size_t slot, const char* name, File& output, Replacement& replacement) {
  // DOS renames over no file: the old one goes first, closed, then the new one takes its name.
  const bool closed = close_file(replacement.file);
  replacement.file.handle = -1;
  if (!closed) {
    remove_named(new_names[slot]);
    return false;
  }
  close_file(output);
  output.handle = -1;
  if (!remove_named(name)) {
    remove_named(new_names[slot]);
    return false;
  }
  Registers r;
  r.ax = 0x5600;
  r.dx = offset(new_names[slot]);
  r.di = offset(name);
  if (!dos(r))
    return false;
  // Hidden, system and archive as they were; read-only outputs never open.
  if ((old_attributes[slot] & 0x26) != 0) {
    r = {};
    r.ax = 0x4301;
    r.cx = old_attributes[slot] & 0x26;
    r.dx = offset(name);
    dos(r);
  }
  return true;
}

void drop_replacement(std::size_t slot, Replacement& replacement) {
  close_file(replacement.file);
  replacement.file.handle = -1;
  remove_named(new_names[slot]);
}

bool cut_output(File output, std::uint64_t length) {
  // A write of no bytes ends the file at the position.
  Registers r;
  r.ax = 0x4000;
  r.bx = handle(output);
  return seek_to(handle(output), length) && dos(r);
}

bool write_output(File output, const char* bytes, std::size_t size) {
  return write_handle(handle(output), bytes, size);
}

bool rewind_output(File output) {
  return seek_to(handle(output), 0);
}

bool close_file(File file) {
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle(file);
  return dos(r);
}

bool interrupted() {
  return vornak_break != 0;
}

void end_interrupted() {}

}  // namespace vornak
