#pragma once

// How the platforms that expand wildcards themselves (Windows, MS-DOS) read a path.

#include <cstddef>
#include <type_traits>

#include "system/code_page.h"

namespace vornak {

/// Where the last part of a path starts, and whether that part holds a wildcard.
struct LastPart {
  std::size_t start = 0;
  bool wildcard = false;
};

/// The last part of `path` (after its last backslash, slash or drive colon), and whether it
/// holds "*" or "?". With `shift_jis`, a trail byte is never taken for a backslash.
template <typename Char>
LastPart last_part(const Char* path, bool shift_jis) {
  LastPart part;
  for (std::size_t at = 0; path[at] != 0; ++at) {
    // Through the unsigned type first: a signed char would make a lead byte a huge number.
    const auto c = static_cast<unsigned>(static_cast<std::make_unsigned_t<Char>>(path[at]));
    if (shift_jis && c <= 0xFF && is_lead_byte(static_cast<unsigned char>(c)) && path[at + 1] != 0) {
      ++at;
    } else if (c == '\\' || c == '/' || c == ':') {
      part = {at + 1, false};
    } else if (c == '*' || c == '?') {
      part.wildcard = true;
    }
  }
  return part;
}

}  // namespace vornak
