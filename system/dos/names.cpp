// MS-DOS: how names are spelled. FAT has no links, so one file has one fully qualified name.

#include "system/dos/names.h"

#include <cstddef>
#include <cstdint>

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

bool dos::label_bears(const char* path) {
  // DOSBox hides the label from every search, yet takes it for a file of that name once no
  // file bears it: only the root directory's own sectors show it. They are read through the
  // BIOS, which knows the floppy disks alone by the numbers of their drives.
  const std::size_t start = last_part(path, true).start;
  if (path[1] != ':' || (path[0] != 'A' && path[0] != 'B') || start != 3)
    return false;
  static unsigned char sector[512];
  const auto disk = static_cast<std::uint8_t>(path[0] - 'A');
  const auto word = [](std::size_t at) { return static_cast<unsigned>(sector[at] | sector[at + 1] << 8); };
  if (!read_sector(disk, 0, 0, 1, sector))
    return false;
  const unsigned per_track = word(0x18);
  const unsigned heads = word(0x1A);
  // A boot sector of another kind of disk says nothing this reading can use.
  if (word(0x0B) != sizeof sector || per_track == 0 || heads == 0)
    return false;
  const unsigned root = word(0x0E) + sector[0x10] * word(0x16);
  const unsigned root_sectors = word(0x11) / 16;
  char wanted[11];
  entry_name(path, wanted);
  for (unsigned at = root; at < root + root_sectors; ++at) {
    if (!read_sector(disk, static_cast<std::uint16_t>(at / per_track / heads), static_cast<std::uint8_t>(at / per_track % heads),
                     static_cast<std::uint8_t>(at % per_track + 1), sector))
      return false;
    for (std::size_t entry = 0; entry < sizeof sector; entry += 32) {
      // The end of the directory; a long name's part, which is no label, has every low bit set.
      if (sector[entry] == 0)
        return false;
      const unsigned char attributes = sector[entry + 11];
      bool same = (attributes & label) != 0 && (attributes & 0x0F) != 0x0F;
      for (std::size_t c = 0; same && c < sizeof wanted; ++c)
        same = sector[entry + c] == static_cast<unsigned char>(wanted[c]);
      if (same)
        return true;
    }
  }
  return false;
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
