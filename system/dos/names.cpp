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
