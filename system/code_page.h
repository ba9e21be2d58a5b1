#pragma once

// Rules of code page 932 (Shift_JIS) that more than one part of the tool must follow alike.

namespace vornak {

/// True when `byte` opens a two-byte Shift_JIS character, whose second byte may be a backslash or any other ASCII byte.
constexpr bool is_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace vornak
