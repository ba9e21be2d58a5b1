// MS-DOS: what names lead to. FAT has no links, so one file has one fully qualified name; a
// standard stream, open before the run starts, is told from a named file by what its handle and
// the file's directory entry both show.

#include "system/dos-names.h"

#include <cstddef>
#include <cstdint>

#include "system/code_page.h"
#include "system/dos-calls.h"
#include "system/files.h"
#include "system/paths.h"

namespace vornak {

namespace {

char upper(unsigned char byte) {
  return static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
}

/// The fully qualified name of `name` made fully canonical, into `path`: as TRUENAME gives it,
/// then each part in capitals, cut to 8.3 as DOS stores it and without a trailing point, which
/// DOSBox leaves there.
bool canonical(const char* name, char (&path)[128]) {
  char raw[128];
  if (!dos::truename(name, raw))
    return false;
  std::size_t in = 0;
  std::size_t out = 0;
  while (raw[in] != '\0' && out + 4 < sizeof path) {
    if (raw[in] == '\\' || raw[in] == '/') {
      path[out++] = '\\';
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
      if (taken + width <= (extension ? 3U : 8U) && out + width + 2 < sizeof path) {
        if (extension && taken == 0)
          path[out++] = '.';
        path[out++] = width == 2 ? raw[in] : upper(byte);
        if (width == 2)
          path[out++] = raw[in + 1];
      }
      taken += width;
      in += width - 1;
    }
  }
  path[out] = '\0';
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
  bool file = false;        ///< a file on a disk, not a device
  std::uint8_t drive = 0;   ///< its drive, 0 for A:
  Stamp stamp;
};

Stream streams[2];

/// The drive and stamp of the file that standard stream `handle` writes, through the handle;
/// false for a device.
bool stream_file(std::uint16_t handle, std::uint8_t& drive, Stamp& stamp) {
  std::uint16_t info = 0;
  if (!dos::device_info(handle, info) || (info & 0x80) != 0)
    return false;
  drive = static_cast<std::uint8_t>(info & 0x3F);
  // The commit makes what the shell wrote reach the directory entry. The size is where the end
  // is, the position put back after.
  std::uint32_t here = 0;
  std::uint32_t back = 0;
  return dos::commit(handle) && dos::seek(handle, dos::from_here, 0, here) &&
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

/// The last part of the canonical `path` as a directory entry spells it: 8 and 3 bytes, blank-padded.
void entry_name(const char* path, char (&name)[11]) {
  const char* last = path + last_part(path, true).start;
  for (char& c : name)
    c = ' ';
  std::size_t to = 0;
  for (; *last != '\0'; ++last) {
    if (*last == '.') {
      to = 8;
    } else if (to < sizeof name) {
      name[to++] = *last;
    }
  }
}

/// True where DOS keeps a system file table entry for `handle` and it names a file other than
/// the one at `path`. DOSBox keeps none; there the drive, size and time stand for the name.
bool table_names_another(std::uint16_t handle, const char* path) {
  unsigned char entry[0x2B];
  if (!dos::file_table_entry(handle, entry) || entry[0x20] <= ' ')
    return false;
  char wanted[11];
  entry_name(path, wanted);
  for (std::size_t c = 0; c < sizeof wanted; ++c) {
    if (entry[0x20 + c] != static_cast<unsigned char>(wanted[c]))
      return true;
  }
  return false;
}

// The canonical name of the list, kept for the outputs' comparisons with it.
const char* canonical_for = nullptr;
char list_canonical[128];

}  // namespace

bool is_list(File /*list*/, const char* list_name, const char* name) {
  if (canonical_for != list_name) {
    canonical_for = nullptr;
    if (!canonical(list_name, list_canonical))
      return false;
    canonical_for = list_name;
  }
  char path[128];
  return canonical(name, path) && same_text(list_canonical, path);
}

bool standard_stream_is(bool error, const char* name) {
  // Asked of the name, not of a second handle: DOSBox's FAT driver loses a cluster when the
  // file the shell writes is opened again. A false match refuses a run; it never loses a file.
  const std::uint16_t handle = error ? 2 : 1;
  Stream& stream = streams[error ? 1 : 0];
  if (!stream.asked) {
    stream.asked = true;
    stream.file = stream_file(handle, stream.drive, stream.stamp);
  }
  if (!stream.file)
    return false;
  char path[128];
  Stamp stamp;
  return canonical(name, path) && path[1] == ':' && path[0] - 'A' == stream.drive && entry_stamp(path, stamp) &&
         stamp == stream.stamp && !table_names_another(handle, path);
}

void dos::derived_name(const char* name, char marker, unsigned number, char (&derived)[128]) {
  // Room behind the folder for an 8-byte base, the point, the extension and the NUL.
  constexpr std::size_t room = sizeof derived - 13;
  const std::size_t start = last_part(name, true).start;
  std::size_t out = 0;
  for (; out < start && out < room; ++out)
    derived[out] = name[out];
  const char* base = name + start;
  for (std::size_t taken = 0; base[taken] != '\0' && base[taken] != '.';) {
    const std::size_t width = is_lead_byte(static_cast<unsigned char>(base[taken])) && base[taken + 1] != '\0' ? 2 : 1;
    if (taken + width > 8)
      break;
    for (std::size_t byte = 0; byte < width; ++byte)
      derived[out++] = base[taken++];
  }
  derived[out++] = '.';
  derived[out++] = marker;
  derived[out++] = static_cast<char>('0' + number / 10 % 10);
  derived[out++] = static_cast<char>('0' + number % 10);
  derived[out] = '\0';
}

}  // namespace vornak
