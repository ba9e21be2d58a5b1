#include <array>
#include <cstddef>

#include "writers/writers.h"

namespace vornak {

namespace {

/// A first byte of a Shift_JIS double-byte character.
constexpr bool is_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

/// The bytes at which put_value has to look twice: lead bytes, the backslash and the double quote.
constexpr std::array<bool, 256> special_bytes() {
  std::array<bool, 256> table{};
  for (unsigned value = 0; value < table.size(); ++value)
    table[value] = is_lead_byte(static_cast<unsigned char>(value)) || value == '\\' || value == '"';
  return table;
}
constexpr std::array<bool, 256> special = special_bytes();

// The registry editor reads a REGEDIT4 value like a C string: a backslash escapes the next
// character and a double quote ends the value. It decodes the line as Shift_JIS first, so the
// second byte of a double-byte character (表 is 95 5C) is no backslash and stays as it is.
void put_value(Stream& out, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!special[byte])
      continue;
    if (is_lead_byte(byte)) {
      // A lead byte cut off from its second byte would take the closing quote as that byte,
      // and the registry editor of a Japanese system drops the value: it is left out.
      if (at + 1 == text.size()) {
        put(out, text.substr(plain, at - plain));
        return;
      }
      ++at;
    } else {
      put(out, text.substr(plain, at - plain));
      put_byte(out, '\\');
      plain = at;
    }
  }
  put(out, text.substr(plain));
}

}  // namespace

void win32_header(Stream& out) {
  put(out, "REGEDIT4\r\n");
}

void win32_entry(Stream& out, std::string_view number, std::string_view text) {
  // [HKEY_CURRENT_USER\Software\HSTools\IPMsg\BroadCast\<number>]
  // ""="<text>"
  put(out, "[HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\");
  put(out, number);
  put(out, "]\r\n\"\"=\"");
  put_value(out, text);
  put(out, "\"\r\n");
}

void win16_header(Stream& out) {
  put(out, "REGEDIT\r\n");
}

void win16_entry(Stream& out, std::string_view number, std::string_view text) {
  // HKEY_CLASSES_ROOT\HSTools\IPMsg\BroadCast\<number> = <text>
  // The old format takes the rest of the line as the value and knows no escapes.
  put(out, "HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\");
  put(out, number);
  put(out, " = ");
  put(out, text);
  put(out, "\r\n");
}

}  // namespace vornak
