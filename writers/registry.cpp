#include <array>
#include <cstddef>

#include "system/code_page.h"
#include "writers/formats.h"

namespace vornak {

namespace {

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
// Returns the end of what it wrote at `to`, at most twice the text's length; the first
// `plain` bytes are taken as they are.
char* put_value(char* to, std::string_view text, std::size_t plain) {
  std::size_t at = plain;
  while (at < text.size() && !special[static_cast<unsigned char>(text[at])])
    ++at;
  if (at == text.size())
    return copy_short(to, text);
  to = copy(to, {text.data(), at});
  for (; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (is_lead_byte(byte)) {
      // A lead byte cut off from its second byte would take the closing quote as that byte,
      // and the registry editor of a Japanese system drops the value: it is left out.
      if (at + 1 == text.size())
        break;
      *to++ = text[at++];
    } else if (byte == '\\' || byte == '"') {
      *to++ = '\\';
    }
    *to++ = text[at];
  }
  return to;
}

}  // namespace

void win32_header(Stream& out) {
  put(out, "REGEDIT4\r\n");
}

char* win32_entry(char* to, const Entry& entry) {
  // [HKEY_CURRENT_USER\Software\HSTools\IPMsg\BroadCast\<number>]
  // ""="<text>"
  constexpr std::string_view value = "]\r\n\"\"=\"";
  constexpr std::string_view end = "\"\r\n";
  // A value escaped to at most twice its 16 bytes.
  static_assert(win32_key.length + KeyNumber::most + value.size() + 2 * short_text + end.size() == win32_most);
  to = copy_piece(to, win32_key);
  to = copy_number(to, entry.number);
  to = copy(to, value);
  to = put_value(to, entry.text, entry.plain);
  return copy(to, end);
}

void win16_header(Stream& out) {
  put(out, "REGEDIT\r\n");
}

char* win16_entry(char* to, const Entry& entry) {
  // HKEY_CLASSES_ROOT\HSTools\IPMsg\BroadCast\<number> = <text>
  // The old format takes the rest of the line as the value and knows no escapes.
  static_assert(win16_key.length + KeyNumber::most + 3 + short_text + 2 == win16_most);
  to = copy_piece(to, win16_key);
  to = copy_number(to, entry.number);
  to = copy(to, " = ");
  to = copy_short(to, entry.text);
  return copy(to, "\r\n");
}

}  // namespace vornak
