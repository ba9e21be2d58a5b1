// MS-DOS: the files of a run through DOS's handles. DOS runs one program at a time, so there is
// no lock to take and no other run to replace a file; what it cannot do is rename an open file
// or rename over one, so an old output is closed and renamed aside before its new file takes
// the name.

#include <cstddef>
#include <cstdint>

#include "system/dos-calls.h"
#include "system/dos-names.h"
#include "system/files.h"

namespace vornak {

namespace {

std::uint16_t handle(File file) {
  return static_cast<std::uint16_t>(file.handle);
}

// The attributes an output's new file takes from the old one; a read-only output never opens.
constexpr std::uint16_t kept_attributes = dos::hidden | dos::system | dos::archive;

/// One output being replaced: the extensions of its new file ("$nn") and of its old file set aside ("~nn").
struct Record {
  const char* name = nullptr;  ///< the output's name; nullptr while the record is free
  std::uint8_t fresh = 0;
  std::uint8_t aside = 0;
  bool placeholder = false;    ///< the old file is one this run made only to hold the name
};

Record records[8];

/// The outputs this run made only to hold their names, each as its handle plus one, until closed.
std::uint16_t placeholders[8];

/// The slot of `file` among the placeholders; for a closed file, a free slot.
std::uint16_t* placeholder_of(File file) {
  const auto key = static_cast<std::uint16_t>(file.handle + 1);
  for (std::uint16_t& held : placeholders) {
    if (held == key)
      return &held;
  }
  return nullptr;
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

Watch watches[8];

Watch* watch_of(File file) {
  for (Watch& watch : watches) {
    if (watch.used && watch.handle == file.handle)
      return &watch;
  }
  return nullptr;
}

/// Starts watching the writes into `file`, `size` bytes long, on the drive that `info` (its device information) names.
void start_watching(File file, std::uint16_t info, std::uint32_t size) {
  for (Watch& free : watches) {
    if (!free.used) {
      free = {true, handle(file), static_cast<std::uint8_t>((info & 0x3F) + 1), 0, size};
      return;
    }
  }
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

/// The name of the old file set aside: the first of `name`'s backup names that nothing bears.
bool free_backup_name(Record& record, char (&aside)[128]) {
  for (unsigned number = 0; number < 100; ++number) {
    dos::derived_name(record.name, '~', number, aside);
    std::uint16_t attributes = 0;
    if (dos::get_attributes(aside, attributes))
      continue;
    if (dos::error() != dos::file_not_found)
      return false;
    record.aside = static_cast<std::uint8_t>(number);
    return true;
  }
  dos::fail_with(dos::file_exists);
  return false;
}

/// Makes the new file beside the output `name`, under the first of its new-file names that nothing bears; DOS's reason when it could not.
bool create_beside(const char* name, std::uint16_t attributes, Record& record, File& made) {
  for (unsigned number = 0; number < 100; ++number) {
    char fresh[128];
    dos::derived_name(name, '$', number, fresh);
    std::uint16_t opened = 0;
    if (dos::create_new(fresh, attributes, opened)) {
      record = {name, static_cast<std::uint8_t>(number), 0};
      made.handle = opened;
      return true;
    }
    // Function 5Bh fails where anything bears the name: a file of the user's is never touched.
    if (dos::error() != dos::file_exists)
      return false;
  }
  return false;
}

void release(Replacement& replacement) {
  if (replacement.record >= 0)
    records[replacement.record] = {};
  replacement.record = -1;
  replacement.placed = false;
}

}  // namespace

int last_error() {
  return dos::error();
}

bool open_list(const char* name, File& list) {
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
  return true;
}

bool wait_for_list(const char* /*name*/, File& /*list*/) {
  return true;
}

long read_list(File list, char* bytes, std::size_t size) {
  std::uint16_t got = 0;
  return dos::read(handle(list), bytes, size > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(size), got) ? static_cast<long>(got) : -1;
}

bool open_output(const char* name, File& output, bool& created) {
  created = false;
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
  // Created only when missing, and with function 5Bh, which would fail rather than empty a file.
  if (dos::error() != dos::file_not_found || !dos::create_new(name, 0, opened))
    return false;
  created = true;
  output.handle = opened;
  if (std::uint16_t* free = placeholder_of(File{}))
    *free = static_cast<std::uint16_t>(opened + 1);
  return true;
}

bool same_regular_file(File /*a*/, File /*b*/) {
  // The outputs are distinct names in one folder, and FAT has no links.
  return false;
}

Lock lock_file(File /*output*/, bool /*wait*/) {
  return Lock::held;
}

void unlock_file(File /*output*/) {}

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

bool begin_replacement(const char* name, File output, Replacement& replacement) {
  replacement = {output, InPlace::not_regular};
  // A character device (NUL, a printer) is written where it is.
  std::uint16_t info = 0;
  if (!dos::device_info(handle(output), info))
    return false;
  if ((info & 0x80) != 0)
    return true;
  std::uint16_t attributes = 0;
  if (!dos::get_attributes(name, attributes))
    return false;
  int slot = 0;
  while (slot < 8 && records[slot].name != nullptr)
    ++slot;
  if (slot == 8) {
    dos::fail_with(4);  // too many open files
    return false;
  }
  // Created with the old file's attributes: DOSBox sets none on a file that exists.
  File made;
  if (create_beside(name, attributes & kept_attributes, records[slot], made)) {
    records[slot].placeholder = placeholder_of(output) != nullptr;
    replacement = {made, InPlace::no, slot, false};
    start_watching(made, info, 0);
    return true;
  }
  if (dos::error() != dos::access_denied)
    return false;
  // The folder takes no new file (a full root directory, a write-protected folder of a network).
  replacement.in_place = InPlace::folder;
  std::uint32_t size = 0;
  std::uint32_t start = 0;
  if (!dos::seek(handle(output), dos::from_end, 0, size) || !dos::seek(handle(output), dos::from_start, 0, start))
    return false;
  start_watching(output, info, size);
  return true;
}

bool can_put_in_place(const char* /*name*/, const Replacement& /*replacement*/) {
  return true;
}

/// After put_in_place() failed with the old file at `old` (the name itself or its backup name), false with DOS's reason kept: a file of the user's goes back to the name; one that the run made only to hold the name goes, since its handle is closed and remove_created() cannot reach it.
bool keep_old(const char* name, const char* old, const Record& record) {
  const std::uint16_t reason = dos::error();
  if (record.placeholder) {
    dos::remove(old);
  } else if (old != name) {
    dos::rename(old, name);
  }
  dos::fail_with(reason);
  return false;
}

bool put_in_place(const char* name, File& output, Replacement& replacement) {
  Record& record = records[replacement.record];
  // DOS renames no open file, and renames over none: the old file goes aside, closed, then the
  // new one takes its name.
  if (replacement.file.is_open() && !close_file(replacement.file))
    return false;
  if (output.is_open() && !close_file(output))
    return keep_old(name, name, record);
  char aside[128];
  char fresh[128];
  dos::derived_name(name, '$', record.fresh, fresh);
  if (!free_backup_name(record, aside) || !dos::rename(name, aside))
    return keep_old(name, name, record);
  if (!dos::rename(fresh, name))
    return keep_old(name, aside, record);
  replacement.placed = true;
  return true;
}

bool put_back(const char* name, Replacement& replacement) {
  if (replacement.record < 0)
    return false;
  const Record& record = records[replacement.record];
  char aside[128];
  dos::derived_name(name, '~', record.aside, aside);
  if (record.placeholder) {
    // An old file that the run made only to hold the name goes too: put_in_place() closed its
    // handle, so remove_created() cannot reach it.
    if (!dos::remove(name) || !dos::remove(aside))
      return false;
  } else {
    // The new file steps back to its own name first and returns where the old one cannot, so
    // that the name always leads to one whole file.
    char fresh[128];
    dos::derived_name(name, '$', record.fresh, fresh);
    if (!dos::rename(name, fresh))
      return false;
    if (!dos::rename(aside, name)) {
      dos::rename(fresh, name);
      return false;
    }
    dos::remove(fresh);
  }
  release(replacement);
  return true;
}

void settle(Replacement& replacement) {
  if (replacement.record < 0)
    return;
  const Record& record = records[replacement.record];
  char aside[128];
  dos::derived_name(record.name, '~', record.aside, aside);
  dos::remove(aside);
  release(replacement);
}

void drop_replacement(Replacement& replacement) {
  if (replacement.file.is_open())
    close_file(replacement.file);
  if (replacement.record < 0)
    return;
  // Once placed, the new file bears the output's name and is the run's to leave.
  const Record& record = records[replacement.record];
  if (!replacement.placed) {
    char fresh[128];
    dos::derived_name(record.name, '$', record.fresh, fresh);
    dos::remove(fresh);
  }
  release(replacement);
}

bool cut_file(File output, std::uint64_t length) {
  std::uint32_t position = 0;
  std::uint16_t wrote = 0;
  // A write of no bytes ends the file at the position.
  if (!dos::seek(handle(output), dos::from_start, static_cast<std::int32_t>(length), position) ||
      !dos::write(handle(output), nullptr, 0, wrote))
    return false;
  if (Watch* watched = watch_of(output))
    watched->allocated = watched->position = position;
  return true;
}

bool write_file(File output, const char* bytes, std::size_t size) {
  Watch* watched = watch_of(output);
  while (size > 0) {
    const std::uint16_t chunk = size > 0x8000 ? 0x8000 : static_cast<std::uint16_t>(size);
    std::uint16_t wrote = 0;
    if ((watched != nullptr && !room_for(*watched, chunk)) || !dos::write(handle(output), bytes, chunk, wrote))
      return false;
    if (watched != nullptr)
      watched->position += wrote;
    // A short write is a full disk.
    if (wrote != chunk) {
      dos::fail_with(dos::disk_full);
      return false;
    }
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

bool rewind_file(File output) {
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
  if (std::uint16_t* held = placeholder_of(file))
    *held = 0;
  const bool closed = dos::close(handle(file));
  file.handle = -1;
  return closed;
}

}  // namespace vornak
