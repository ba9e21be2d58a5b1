// MS-DOS: the files of a run through DOS's handles. DOS runs one program at a time, so there is
// no lock to take, no other run to replace a file and no file to make only to hold a name. FAT
// has no links, so one file has one fully qualified name; a standard stream, open before the
// run starts, is told from a named file by what its handle and the file's directory entry both
// show.

#include <cstddef>
#include <cstdint>

#include "system/dos/calls.h"
#include "system/code_page.h"
#include "system/dos/files.h"
#include "system/dos/names.h"
#include "system/paths.h"

namespace vornak {

namespace {

std::uint16_t handle(File file) {
  return static_cast<std::uint16_t>(file.handle);
}

/// A file whose writes may need clusters the disk does not have. DOSBox's FAT driver, asked to
/// write into an empty file with no cluster free, links a cluster that another file holds (or
/// none) and so damages the disk: such a write is refused before DOS sees it.
struct Watch {
  bool used = false;
  std::uint16_t handle = 0;
  std::uint8_t drive = 0;        ///< 1 for A:, as function 36h takes it
  std::uint32_t position = 0;
  std::uint32_t allocated = 0;   ///< bytes that the file's clusters hold at least
};

// A run watches at most its four new files, or its outputs written in place, and its streams.
Watch watches[6];

/// Watches `file` from `position`, its clusters holding at least `allocated` bytes.
void start_watch(File file, std::uint16_t info, std::uint32_t position, std::uint32_t allocated) {
  for (Watch& free : watches) {
    if (!free.used) {
      free = {true, handle(file), static_cast<std::uint8_t>((info & 0x3F) + 1), position, allocated};
      return;
    }
  }
}

Watch* watch_of(File file) {
  for (Watch& watch : watches) {
    if (watch.used && watch.handle == file.handle)
      return &watch;
  }
  return nullptr;
}

/// False, with a full disk as the reason, when writing `size` bytes at the position needs a cluster and none is free.
bool room_for(Watch& watch, std::uint16_t size) {
  const std::uint32_t end = watch.position + size;
  if (end <= watch.allocated)
    return true;
  dos::DiskSpace space;
  if (!dos::disk_free(watch.drive, space))
    return false;
  const std::uint32_t cluster = space.cluster_bytes == 0 ? 1 : space.cluster_bytes;
  const auto whole = [cluster](std::uint32_t bytes) { return (bytes + cluster - 1) / cluster * cluster; };
  if (end > whole(watch.allocated) && space.free_clusters == 0) {
    dos::fail_with(dos::disk_full);
    return false;
  }
  // A write that needs more clusters than are free falls short, and the run stops there.
  watch.allocated = whole(end);
  return true;
}

bool same_text(const char* a, const char* b) {
  std::size_t at = 0;
  for (; a[at] != '\0' && a[at] == b[at]; ++at) {
  }
  return a[at] == b[at];
}

/// What tells one file on FAT from another when no two handles can be compared: its size and the time of its last change.
struct Stamp {
  std::uint32_t size = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;

  bool operator==(const Stamp&) const = default;
};

/// A standard stream as the run found it: a file or not, and which.
struct Stream {
  bool asked = false;
  bool watched = false;     ///< its writes guarded, where it is a file
  bool file = false;        ///< a file on a disk, not a device
  std::uint8_t drive = 0;   ///< its drive, 0 for A:
  Stamp stamp;
};

/// Standard input, output and error, by their handles.
Stream streams[3];

/// The drive and stamp of the file that standard stream `handle` writes, through the handle;
/// false for a device.
bool stream_file(std::uint16_t handle, std::uint8_t& drive, Stamp& stamp) {
  std::uint16_t info = 0;
  if (!dos::device_info(handle, info) || (info & 0x80) != 0)
    return false;
  drive = static_cast<std::uint8_t>(info & 0x3F);
  // The flush makes what the shell wrote reach the directory entry. The size is where the end
  // is, the position put back after.
  std::uint32_t here = 0;
  std::uint32_t back = 0;
  return dos::flush(handle) && dos::seek(handle, dos::from_here, 0, here) &&
         dos::seek(handle, dos::from_end, 0, stamp.size) && dos::seek(handle, dos::from_start, static_cast<std::int32_t>(here), back) &&
         dos::file_time(handle, stamp.time, stamp.date);
}

/// The stamp of the file at the canonical `path`, from its directory entry.
bool entry_stamp(const char* path, Stamp& stamp) {
  dos::FindData found{};
  if (!dos::find_first(path, dos::hidden | dos::system, found))
    return false;
  stamp = {found.size, found.time, found.date};
  return true;
}

/// What DOS's system file table says of `handle` and the file at `path`.
enum class Table : std::uint8_t { none, same, another };

/// Whether DOS keeps a system file table entry for `handle`, and whether it names the file at
/// `path`. DOSBox keeps none; there the drive, size and time stand for the name.
[[gnu::noinline]] Table table_says(std::uint16_t handle, const char* path) {
  unsigned char entry[0x2B];
  if (!dos::file_table_entry(handle, entry) || entry[0x20] <= ' ')
    return Table::none;
  char wanted[11];
  dos::entry_name(path, wanted);
  for (std::size_t c = 0; c < sizeof wanted; ++c) {
    if (entry[0x20 + c] != static_cast<unsigned char>(wanted[c]))
      return Table::another;
  }
  return Table::same;
}

/// The standard stream `handle` as the run found it, asked once: a file or not, and which.
Stream& stream_of(std::uint16_t handle) {
  Stream& stream = streams[handle];
  if (!stream.asked) {
    stream.asked = true;
    stream.file = stream_file(handle, stream.drive, stream.stamp);
  }
  return stream;
}
/// True when the canonical `path` is on the drive of the stream, which is a file.
bool on_stream_drive(const Stream& stream, const char* path) {
  return stream.file && path[1] == ':' && path[0] - 'A' == stream.drive;
}

// The canonical name of the list as it was opened, for the outputs' comparisons with it.
char list_canonical[128];
std::uint16_t list_handle = 0xFFFF;

// Where the run started ("C:\WORK"), and the current directory of the drive that -C named
// where that is another: DOS keeps both for the shell once the program has ended.
char home[3 + 64];
char away[3 + 64];

/// Keeps the current directory of `drive` (0 for A:) at `path` as a name that function 3Bh takes.
bool keep_directory(std::uint8_t drive, char* path) {
  path[0] = static_cast<char>('A' + drive);
  path[1] = ':';
  path[2] = '\\';
  return dos::current_directory(static_cast<std::uint8_t>(drive + 1), path + 3);
}

/// True when the canonical `path` can be a current directory: DOS keeps at most 63 bytes of one
/// behind the drive, as function 47h gives them back. DOSBox takes a longer one, and then opens
/// no file in it, so a run there would fail only at its first output.
bool fits_as_directory(const char* path) {
  std::size_t length = 0;
  while (path[length] != '\0')
    ++length;
  if (length <= 3 + 63)
    return true;
  dos::fail_with(dos::path_too_long);
  return false;
}

}  // namespace

[[gnu::noinline]] void dos::watch_writes(File file, std::uint16_t info, std::uint32_t size) {
  start_watch(file, info, 0, size);
}

void dos::watch_stream(std::uint16_t handle) {
  Stream& stream = streams[handle];
  if (stream.watched)
    return;
  stream.watched = true;
  // Outside the seam, as the stream's writes are. A stream that cannot be asked is left as it is.
  const dos::OutsideSeam outside;
  std::uint16_t info = 0;
  std::uint32_t here = 0;
  std::uint32_t size = 0;
  std::uint32_t back = 0;
  if (dos::device_info(handle, info) && (info & 0x80) == 0 && dos::seek(handle, dos::from_here, 0, here) &&
      dos::seek(handle, dos::from_end, 0, size) && dos::seek(handle, dos::from_start, static_cast<std::int32_t>(here), back))
    start_watch(File{handle}, info, here, size);
}

int last_error() {
  return dos::error();
}

[[gnu::noinline]] bool open_list(const char* name, File& list) {
  // A directory cannot be read as a list.
  std::uint16_t attributes = 0;
  if (dos::get_attributes(name, attributes) && (attributes & dos::directory) != 0) {
    dos::fail_with(dos::access_denied);
    return false;
  }
  std::uint16_t opened = 0;
  if (!dos::open(name, dos::for_reading, opened))
    return false;
  list.handle = opened;
  // FAT has no links: the list is the file its one fully qualified name leads to.
  if (dos::canonical(name, list_canonical))
    list_handle = opened;
  return true;
}

bool open_standard_input(File& list) {
  // A file's size and time, which tell it from the outputs, are asked now: the position goes to
  // its end and back, and a failure there would leave the list to be read from its end.
  std::uint16_t info = 0;
  if (!dos::device_info(0, info) || ((info & 0x80) == 0 && !stream_of(0).file))
    return false;
  // Read by handle, as a named list is: a file gives its bytes as they are. The list is never
  // handle 0 otherwise, which DOS gives no file while standard input is open.
  list.handle = 0;
  return true;
}

[[gnu::noinline]] bool change_folder(const char* name) {
  const std::uint8_t drive = dos::current_drive();
  const bool lettered = name[0] != '\0' && name[1] == ':';
  const auto target = static_cast<std::uint8_t>(lettered ? (name[0] | 0x20) - 'a' : drive);
  char path[128];
  // A drive or a directory that is not there fails here, before anything changed, and nothing
  // is given back then. "A:" alone names the current directory of A:, which function 3Bh does
  // not take.
  if (!keep_directory(drive, home) || (target != drive && !keep_directory(target, away)) || !dos::canonical(name, path) ||
      !fits_as_directory(path) || ((!lettered || name[2] != '\0') && !dos::change_directory(name, "chdir"))) {
    home[0] = '\0';
    return false;
  }
  dos::select_drive(target);
  return true;
}

[[gnu::noinline]] bool give_folder_back() {
  if (home[0] == '\0')
    return true;
  // Both, whichever fails.
  const bool away_back = away[0] == '\0' || dos::change_directory(away, "chdir back");
  const bool home_back = dos::change_directory(home, "chdir back");
  dos::select_drive(static_cast<std::uint8_t>(home[0] - 'A'));
  return away_back && home_back;
}

bool wait_for_list(File /*list*/) {
  return true;
}

long read_list(File list, char* bytes, std::size_t size) {
  std::uint16_t got = 0;
  return dos::read(handle(list), bytes, size > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(size), got) ? static_cast<long>(got) : -1;
}

bool open_output(const char* name, File& output) {
  // DOS refuses to open a read-only file for writing, but DOSBox's FAT driver opens it: the
  // attribute is asked first, so a read-only output fails on every DOS alike.
  std::uint16_t attributes = 0;
  if (dos::get_attributes(name, attributes) && (attributes & (dos::read_only | dos::directory)) != 0) {
    dos::fail_with(dos::access_denied);
    return false;
  }
  std::uint16_t opened = 0;
  if (dos::open(name, dos::for_writing, opened)) {
    output.handle = opened;
    return true;
  }
  // Where no file is, the name stays free until the whole new file takes it: nothing is made
  // at it, and DOS runs no other program meanwhile.
  return dos::error() == dos::file_not_found;
}

bool create_output(const char* name, File& output) {
  // Function 5Bh, which would fail rather than empty a file.
  std::uint16_t opened = 0;
  if (!dos::create_new(name, 0, opened))
    return false;
  output.handle = opened;
  // Written where it stands, and guarded as every output's writes are.
  std::uint16_t info = 0;
  if (!dos::device_info(opened, info))
    return false;
  dos::watch_writes(output, info, 0);
  return true;
}

[[gnu::noinline]] bool name_is_free(const char* name) {
  std::uint16_t attributes = 0;
  return !dos::get_attributes(name, attributes) && dos::error() == dos::file_not_found;
}

/// Whether the standard stream `handle`, an empty file, is the empty file at `path`, which looks
/// the same to the two seconds, where DOS keeps no file table. A write of no bytes changes no
/// byte, but DOSBox's drive of a host folder then gives the stream's file the time of now: once
/// that is another time than both had, the entry at `path` shows whether it is that file. Where
/// the time does not move (DOSBox's FAT driver), the two cannot be told apart, and the stream
/// counts as that file: a false match refuses a run; it never loses a file.
bool empty_stream_is(std::uint16_t handle, Stream& stream, const char* path) {
  const std::uint32_t start = dos::time_of_day();
  Stamp now = stream.stamp;
  while (now.time == stream.stamp.time && now.date == stream.stamp.date) {
    std::uint16_t wrote = 0;
    // Past midnight the difference is huge, and the wait ends too.
    if (dos::time_of_day() - start > 300 || !dos::write(handle, nullptr, 0, wrote, nullptr) ||
        !dos::file_time(handle, now.time, now.date))
      return true;
  }
  stream.stamp = now;
  Stamp entry;
  return !entry_stamp(path, entry) || entry == now;
}

/// True when the standard stream `handle` is the file that `name` leads to.
// Asked of the name, not of a second handle: DOSBox's FAT driver loses a cluster when the
// file the shell writes is opened again. A false match refuses a run; it never loses a file.
bool stream_is(std::uint16_t handle, const char* name) {
  Stream& stream = stream_of(handle);
  char path[128];
  Stamp stamp;
  if (!stream.file || !dos::canonical(name, path) || !on_stream_drive(stream, path) || !entry_stamp(path, stamp) ||
      stamp != stream.stamp)
    return false;
  const Table table = table_says(handle, path);
  // Standard input takes no write that would tell two empty files apart.
  return handle != 0 && table == Table::none && stamp.size == 0 ? empty_stream_is(handle, stream, path) : table != Table::another;
}

bool standard_stream_is(bool error, const char* name) {
  return stream_is(error ? 2 : 1, name);
}

bool is_list(File list, const char* name) {
  if (list.handle == 0)
    return stream_is(0, name);
  char path[128];
  return list.handle == list_handle && dos::canonical(name, path) && same_text(list_canonical, path);
}

bool standard_stream_is_list(bool error, File list) {
  // Standard input against standard output or error: two handles of the shell's, one file when
  // drive, size and time agree.
  if (list.handle == 0) {
    const Stream& input = stream_of(0);
    const Stream& stream = stream_of(error ? 2 : 1);
    return input.file && stream.file && input.drive == stream.drive && input.stamp == stream.stamp;
  }
  // The name the list was opened by, made canonical then: the list is not opened again.
  return list.handle == list_handle && standard_stream_is(error, list_canonical);
}

bool same_regular_file(File /*a*/, File /*b*/) {
  // The outputs are distinct names in one folder, and FAT has no links.
  return false;
}

Lock lock_file(File /*output*/, bool /*wait*/) {
  return Lock::held;
}

void unlock_file(File /*output*/) {}

Lock lock_folder(File& /*folder*/, bool /*wait*/) {
  // No other run goes on meanwhile: the names need no lock, and nothing is opened to hold one.
  return Lock::held;
}

Identity identity_of(File /*file*/) {
  return {};
}

bool names_file(const char* /*name*/, File /*file*/) {
  return true;
}

void remove_created(const char* name, File& file) {
  // Closed first: a file removed while open is lost from the FAT but not from the handle.
  close_file(file);
  dos::remove(name);
}

[[gnu::noinline]] bool cut_file(File output, std::uint64_t length) {
  std::uint32_t position = 0;
  std::uint16_t wrote = 0;
  // A write of no bytes ends the file at the position.
  if (!dos::seek(handle(output), dos::from_start, static_cast<std::int32_t>(length), position) ||
      !dos::write(handle(output), nullptr, 0, wrote, "write"))
    return false;
  // A file (a device is not watched) that DOSBox's FAT driver did not cut keeps a tail of its
  // old bytes: that is a failed write, not a success.
  Watch* watched = watch_of(output);
  if (watched == nullptr)
    return true;
  std::uint32_t end = 0;
  if (!dos::seek(handle(output), dos::from_end, 0, end))
    return false;
  if (end != position) {
    dos::fail_with(dos::write_fault);
    return false;
  }
  watched->allocated = watched->position = position;
  return true;
}

std::size_t write_some(File to, const char* bytes, std::size_t size, const char* call) {
  Watch* watched = watch_of(to);
  const std::uint16_t chunk = size > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(size);
  std::uint16_t wrote = 0;
  {
    // The guard of a write kept out of the seam is kept out with it.
    const dos::OutsideSeam outside(call == nullptr);
    if (watched != nullptr && !room_for(*watched, chunk))
      return 0;
  }
  if (!dos::write(handle(to), bytes, chunk, wrote, call))
    return 0;
  if (watched != nullptr)
    watched->position += wrote;
  // A write that takes nothing is a full disk.
  if (wrote == 0)
    dos::fail_with(dos::disk_full);
  return wrote;
}

[[gnu::noinline]] bool rewind_file(File output) {
  std::uint32_t position = 0;
  if (!dos::seek(handle(output), dos::from_start, 0, position))
    return false;
  if (Watch* watched = watch_of(output))
    watched->position = 0;
  return true;
}

bool close_file(File& file) {
  if (!file.is_open())
    return true;
  if (Watch* watched = watch_of(file))
    watched->used = false;
  const bool closed = dos::close(handle(file));
  file.handle = -1;
  return closed;
}

}  // namespace vornak
