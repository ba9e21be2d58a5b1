// MS-DOS: how names are spelled. FAT has no links, so one file has one fully qualified name.

#include "system/dos/names.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "system/code_page.h"
#include "system/dos/calls.h"
#include "system/paths.h"

namespace vornak {

namespace {

char upper(unsigned char byte) {
  return static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
}

}  // namespace

bool dos::canonical(const char* name, char (&path)[128]) {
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

void dos::entry_name(const char* path, char (&name)[11]) {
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

namespace {

/// The BIOS's disks that DOSBox gives its images: the floppy image mounted last, and two hard disk images.
constexpr std::uint8_t disks[] = {0x00, 0x80, 0x81};

/// The sector that the label's search reads, of a disk or through DOS.
unsigned char sector[512];

/// The little-endian word at `at` of `sector`.
unsigned word(std::size_t at) {
  return static_cast<unsigned>(sector[at] | sector[at + 1] << 8);
}

/// What the root directory of BIOS disk `disk` tells of an entry spelled `wanted`: a label,
/// which bears the name; the old file `old` (its stamp agreeing) and no such label, so that the
/// disk is the drive's and the label is another; or neither.
dos::Label root_label(std::uint8_t disk, const char (&wanted)[11], const dos::FindData& old) {
  using dos::Label;
  if (!dos::read_sector(disk, 0, 0, 1, sector))
    return Label::unknown;
  // A hard disk starts with its partition table; DOSBox mounts the first partition that is not
  // empty, in an image made for DOS the table's first entry. One behind an empty first entry is
  // read nowhere, and no old file in its root goes aside.
  const unsigned char* const first = sector + 0x1BE;
  if ((disk & 0x80) != 0 &&
      !dos::read_sector(disk, static_cast<std::uint16_t>(first[3] | (first[2] & 0xC0) << 2), first[1], first[2] & 0x3F, sector))
    return Label::unknown;
  const unsigned per_track = word(0x18);
  const unsigned heads = word(0x1A);
  // A boot sector of another kind of disk says nothing this reading can use.
  if (word(0x0B) != sizeof sector || per_track == 0 || heads == 0)
    return Label::unknown;
  // Counted from the disk's start: the hidden sectors before the drive's first are its partition's offset.
  const std::uint32_t root = (word(0x1C) | static_cast<std::uint32_t>(word(0x1E)) << 16) + word(0x0E) + sector[0x10] * word(0x16);
  const std::uint32_t root_end = root + word(0x11) / 16;
  bool old_seen = false;
  for (std::uint32_t at = root; at < root_end; ++at) {
    if (!dos::read_sector(disk, static_cast<std::uint16_t>(at / per_track / heads), static_cast<std::uint8_t>(at / per_track % heads),
                          static_cast<std::uint8_t>(at % per_track + 1), sector))
      return Label::unknown;
    for (std::size_t entry = 0; entry < sizeof sector; entry += 32) {
      // The end of the directory.
      if (sector[entry] == 0)
        return old_seen ? Label::other : Label::unknown;
      const unsigned char attributes = sector[entry + 11];
      if (std::memcmp(sector + entry, wanted, sizeof wanted) != 0)
        continue;
      // A long name's part, which is no label, has every low bit set.
      if ((attributes & dos::label) != 0 && (attributes & 0x0F) != 0x0F)
        return Label::bears;
      old_seen = old_seen || ((attributes & (dos::label | dos::directory)) == 0 && std::memcmp(sector + entry + 0x16, &old.time, 4) == 0 &&
                              std::memcmp(sector + entry + 0x1C, &old.size, 4) == 0);
    }
  }
  return old_seen ? Label::other : Label::unknown;
}

}  // namespace

[[gnu::noinline]] dos::Label dos::label_of(const char* path) {
  if (path[1] != ':' || last_part(path, true).start != 3)
    return Label::other;
  char wanted[11];
  entry_name(path, wanted);
  // DOS finds the label, an entry of the root directory, by a search for labels alone.
  char pattern[] = "?:\\*.*";
  pattern[0] = path[0];
  FindData found{};
  const bool searched = find_first(pattern, label, found);
  if (searched && (found.attributes & label) != 0) {
    char spelled[11];
    entry_name(found.name, spelled);
    return std::memcmp(spelled, wanted, sizeof wanted) == 0 ? Label::bears : Label::other;
  }
  if (!searched && error() != no_more_files && error() != file_not_found)
    return Label::failed;
  // DOSBox's FAT driver shows its label to no search, yet takes it for a file of that name once
  // no file bears it. DOS reads the drive's boot sector when asked, or fails where the drive has
  // no sectors of its own (a network drive), and its search is then the answer; DOSBox returns
  // at once, leaving every byte as it was.
  for (unsigned char& byte : sector)
    byte = 0;
  if (!read_boot_sector(static_cast<std::uint8_t>(path[0] - 'A'), sector) || word(0x0B) == sizeof sector)
    return Label::other;
  // DOSBox gives the BIOS the floppy image mounted last as disk 0, and hard disk images as 80h
  // and 81h: the disk whose root holds the old file as DOS shows it is the drive's.
  if (!find_first(path, hidden | system, found))
    return Label::failed;
  for (const std::uint8_t disk : disks) {
    const Label said = root_label(disk, wanted, found);
    if (said != Label::unknown)
      return said;
  }
  return Label::unknown;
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
