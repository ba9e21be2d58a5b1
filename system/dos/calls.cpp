#include "system/dos/calls.h"

#include "system/fault.h"

namespace vornak::dos {

namespace {

/// The registers of one INT 21h call.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// A success does not reset this, so it means something only right after a call has returned false.
std::uint16_t last_failure = 0;

/// Set while an OutsideSeam lives.
bool outside_seam = false;

/// Calls DOS; false when it reports an error (carry set), whose code is then in `ax`. The carry
/// is cleared first: functions that report no error leave it as it was.
// cppcheck-suppress constParameter ; the assembly writes every register back into `r`
bool call(Registers& r) {
  bool carry = false;
  // DOS reads and writes buffers through offsets the compiler sees as plain numbers; the memory
  // clobber makes it store pending data before the interrupt and reload it after.
  asm volatile("clc\n\tint $0x21"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di), "=@ccc"(carry)
               :
               : "memory");
  if (carry)
    last_failure = r.ax;
  return !carry;
}

/// True when the test build fails this call, with write_fault as its reason.
inline bool faulted(const char* name) {
  // The flag is tested first, so injected_fault() is not even asked while the seam is shut out.
  return !outside_seam && injected_fault(name);
}

/// A pointer as the 16-bit offset DOS takes with DS or ES.
std::uint16_t offset(const void* pointer) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

/// Calls the multiplex interrupt with `ax` and `bx`; ES:DI as it returns, ES put back after.
bool multiplex(std::uint16_t ax, std::uint16_t bx, std::uint16_t& segment, std::uint16_t& at) {
  // DI starts at FFFFh as a mark: if it comes back unchanged, nobody answered, even with carry
  // clear.
  std::uint32_t eax = ax, ebx = bx, ecx = 0, edi = 0xFFFF;
  bool carry = false;
  // ES travels out in CX before the pop restores it, since the compiler's code expects ES to hold
  // the shared segment.
  asm volatile("pushw %%es\n\tclc\n\tint $0x2f\n\tmovw %%es, %%cx\n\tpopw %%es"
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
  // Only DS changes, and only for the copy: the source is far, while ES:DI still points into the
  // program's own segment. The segment has to sit in a register, as memory operands would be read
  // through the wrong DS.
  asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
               : "+S"(esi), "+D"(edi), "+c"(ecx)
               : "r"(seg)
               : "memory");
}

[[gnu::noinline]] char far_byte(std::uint16_t segment, std::uint16_t at) {
  char byte = 0;
  copy_far(segment, at, &byte, 1);
  return byte;
}

}  // namespace

std::uint16_t error() {
  return last_failure;
}

void fail_with(std::uint16_t code) {
  last_failure = code;
}

bool open(const char* name, Access access, std::uint16_t& handle) {
  if (faulted("open"))
    return false;
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x3D00 | access);
  r.dx = offset(name);
  if (!call(r))
    return false;
  handle = r.ax;
  return true;
}

[[gnu::noinline]] bool create_new(const char* name, std::uint16_t attributes, std::uint16_t& handle) {
  if (faulted("create_new"))
    return false;
  Registers r;
  r.ax = 0x5B00;
  r.cx = attributes;
  r.dx = offset(name);
  if (!call(r))
    return false;
  handle = r.ax;
  return true;
}

bool read(std::uint16_t handle, void* bytes, std::uint16_t size, std::uint16_t& got) {
  if (faulted("read"))
    return false;
  Registers r;
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = size;
  r.dx = offset(bytes);
  if (!call(r))
    return false;
  got = r.ax;
  return true;
}

// A short write still returns true here, so the caller has to compare `wrote` with `size`.
bool write(std::uint16_t handle, const void* bytes, std::uint16_t size, std::uint16_t& wrote, const char* seam) {
  if (seam != nullptr && faulted(seam))
    return false;
  Registers r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = size;
  r.dx = offset(bytes);
  if (!call(r))
    return false;
  wrote = r.ax;
  return true;
}

bool seek(std::uint16_t handle, Origin origin, std::int32_t offset, std::uint32_t& position) {
  if (faulted("seek"))
    return false;
  const auto distance = static_cast<std::uint32_t>(offset);
  Registers r;
  r.ax = static_cast<std::uint16_t>(0x4200 | origin);
  r.bx = handle;
  // The signed distance goes as two halves in CX:DX; -1 becomes FFFFh and FFFFh, which DOS reads
  // as one byte back.
  r.cx = static_cast<std::uint16_t>(distance >> 16);
  r.dx = static_cast<std::uint16_t>(distance);
  if (!call(r))
    return false;
  // DX holds the high half: DX 1 and AX 0200h give 66048.
  position = static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
  return true;
}

bool close(std::uint16_t handle) {
  if (faulted("close"))
    return false;
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle;
  return call(r);
}

[[gnu::noinline]] bool flush(std::uint16_t handle) {
  if (faulted("flush"))
    return false;
  Registers r;
  r.ax = 0x6800;
  r.bx = handle;
  // A DOS before 3.30 has none, and writes the file out as it is closed: DOS 5 and later say
  // "invalid function" for it, older ones return as they were.
  return call(r) || r.ax == invalid_function;
}

bool reset_disks() {
  if (faulted("disk_reset"))
    return false;
  Registers r;
  r.ax = 0x0D00;
  call(r);
  return true;
}

bool file_time(std::uint16_t handle, std::uint16_t& time, std::uint16_t& date) {
  if (faulted("file_time"))
    return false;
  Registers r;
  r.ax = 0x5700;
  r.bx = handle;
  if (!call(r))
    return false;
  time = r.cx;
  date = r.dx;
  return true;
}

[[gnu::noinline]] bool device_info(std::uint16_t handle, std::uint16_t& info) {
  if (faulted("ioctl"))
    return false;
  Registers r;
  r.ax = 0x4400;
  r.bx = handle;
  if (!call(r))
    return false;
  info = r.dx;
  return true;
}

[[gnu::noinline]] bool remove(const char* name) {
  if (faulted("remove"))
    return false;
  Registers r;
  r.ax = 0x4100;
  r.dx = offset(name);
  return call(r);
}

bool rename(const char* from, const char* to) {
  if (faulted("rename"))
    return false;
  Registers r;
  r.ax = 0x5600;
  r.dx = offset(from);
  r.di = offset(to);
  return call(r);
}

bool get_attributes(const char* name, std::uint16_t& attributes) {
  if (faulted("get_attributes"))
    return false;
  Registers r;
  r.ax = 0x4300;
  r.dx = offset(name);
  if (!call(r))
    return false;
  attributes = r.cx;
  return true;
}

bool change_directory(const char* name, const char* seam) {
  if (faulted(seam))
    return false;
  Registers r;
  r.ax = 0x3B00;
  r.dx = offset(name);
  return call(r);
}

std::uint8_t current_drive() {
  Registers r;
  r.ax = 0x1900;
  call(r);
  return static_cast<std::uint8_t>(r.ax);
}

void select_drive(std::uint8_t drive) {
  Registers r;
  r.ax = 0x0E00;
  r.dx = drive;
  call(r);
}

bool current_directory(std::uint8_t drive, char* path) {
  if (faulted("getcwd"))
    return false;
  Registers r;
  r.ax = 0x4700;
  // DOS counts drives from 1 here but from 0 in current_drive(), so that result needs one added
  // before it is passed in.
  r.dx = drive;
  r.si = offset(path);
  return call(r);
}

bool truename(const char* name, char (&path)[128]) {
  if (faulted("truename"))
    return false;
  Registers r;
  r.ax = 0x6000;
  r.si = offset(name);
  r.di = offset(path);
  return call(r);
}

namespace {

/// Points DOS's disk transfer area at `found`, where a search leaves what it finds.
void search_into(FindData& found) {
  Registers r;
  r.ax = 0x1A00;
  r.dx = offset(&found);
  call(r);
}

}  // namespace

bool find_first(const char* pattern, std::uint16_t attributes, FindData& found) {
  if (faulted("find_first"))
    return false;
  search_into(found);
  Registers r;
  r.ax = 0x4E00;
  r.cx = attributes;
  r.dx = offset(pattern);
  return call(r);
}

bool find_next(FindData& found) {
  if (faulted("find_next"))
    return false;
  // The search state lives in `found`, so pointing DOS at it again lets another search run between
  // two steps of this one.
  search_into(found);
  Registers r;
  r.ax = 0x4F00;
  return call(r);
}

OutsideSeam::OutsideSeam(bool outside) : was_(outside_seam) {
  // An inner object made with false cannot reopen the seam an outer one closed. Each restores what
  // it found, so they must end in reverse order, as scoped locals do.
  outside_seam = outside_seam || outside;
}

OutsideSeam::~OutsideSeam() {
  outside_seam = was_;
}

[[gnu::noinline]] bool read_sector(std::uint8_t disk, std::uint16_t cylinder, std::uint8_t head, std::uint8_t sector, unsigned char (&bytes)[512]) {
  if (faulted("read_sector"))
    return false;
  std::uint32_t eax = 0x0201;
  std::uint32_t ebx = offset(bytes);
  std::uint32_t ecx = static_cast<std::uint32_t>((cylinder & 0xFF) << 8 | (cylinder >> 2 & 0xC0) | sector);
  std::uint32_t edx = static_cast<std::uint32_t>(head) << 8 | disk;
  bool carry = false;
  asm volatile("clc\n\tint $0x13" : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "=@ccc"(carry) : : "esi", "edi", "memory");
  if (carry)
    last_failure = 0x15;
  return !carry;
}

bool read_boot_sector(std::uint8_t drive, unsigned char (&bytes)[512]) {
  if (faulted("read_boot_sector"))
    return false;
  std::uint32_t eax = drive;
  std::uint32_t ebx = offset(bytes);
  std::uint32_t ecx = 1;
  std::uint32_t edx = 0;
  bool carry = false;
  // INT 25h may change every register but the segment registers, and returns with the flags it
  // was called with still on the stack.
  asm volatile("pushl %%ebp\n\tclc\n\tint $0x25\n\tpopw %%bp\n\tpopl %%ebp"
               : "+a"(eax), "+b"(ebx), "+c"(ecx), "+d"(edx), "=@ccc"(carry)
               :
               : "esi", "edi", "memory");
  // The reason is never asked: a drive DOS reads no sector of answers its search for the label.
  return !carry;
}

bool disk_free(std::uint8_t drive, DiskSpace& space) {
  if (faulted("disk_free"))
    return false;
  Registers r;
  r.ax = 0x3600;
  r.dx = drive;
  call(r);
  // No carry here: sectors per cluster of FFFFh says the drive is not there.
  if (r.ax == 0xFFFF) {
    last_failure = 0x0F;
    return false;
  }
  space.free_clusters = r.bx;
  // Widened before multiplying, because 128 sectors of 512 bytes already make 65536, too much for
  // 16 bits.
  space.cluster_bytes = static_cast<std::uint32_t>(r.ax) * r.cx;
  return true;
}

bool file_table_entry(std::uint16_t handle, unsigned char (&entry)[0x2B]) {
  if (faulted("file_table"))
    return false;
  std::uint16_t segment = 0;
  std::uint16_t at = 0;
  if (!multiplex(0x1220, handle, segment, at))
    return false;
  // The first call finds the byte in the process's handle table that holds the entry's index, FFh
  // for an unused handle; the second turns that index into the entry's address. Failures here
  // leave error() unchanged.
  unsigned char index = 0xFF;
  copy_far(segment, at, &index, 1);
  if (index == 0xFF || !multiplex(0x1216, index, segment, at))
    return false;
  copy_far(segment, at, entry, sizeof entry);
  return true;
}

std::uint32_t time_of_day() {
  Registers r;
  r.ax = 0x2C00;
  call(r);
  // 01:02:03.04 comes as CX 0102h and DX 0304h and gives 372304. The count starts again from 0 at
  // midnight.
  return ((static_cast<std::uint32_t>(r.cx >> 8) * 60 + (r.cx & 0xFF)) * 60 + (r.dx >> 8)) * 100 + (r.dx & 0xFF);
}

void catch_break() {
  Registers r;
  r.ax = 0x2523;
  r.dx = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(&vornak_break_handler));
  call(r);
}

void exit(std::uint8_t status) {
  // call() can return as far as the compiler knows, so the loop keeps the noreturn promise.
  for (;;) {
    Registers r;
    r.ax = static_cast<std::uint16_t>(0x4C00 | status);
    call(r);
  }
}

[[gnu::noinline]] bool environment(const char* name, char* value, std::size_t size) {
  // The environment's segment is at 2Ch in the PSP; it holds NAME=VALUE strings up to an empty one.
  const std::uint16_t segment = *reinterpret_cast<const std::uint16_t*>(0x2C);
  constexpr std::uint16_t end = 0x7FF0;
  for (std::uint16_t at = 0; at < end;) {
    char c = far_byte(segment, at++);
    if (c == '\0')
      return false;
    std::size_t matched = 0;
    for (; name[matched] != '\0' && c == name[matched]; ++matched)
      c = far_byte(segment, at++);
    const bool found = name[matched] == '\0' && c == '=';
    // The rest of the string: the value, or what stands before the next string.
    std::size_t length = 0;
    while (c != '\0' && at < end) {
      c = far_byte(segment, at++);
      if (found && c != '\0' && length + 1 < size)
        value[length++] = c;
    }
    if (found) {
      value[length] = '\0';
      return true;
    }
  }
  return false;
}

}  // namespace vornak::dos
