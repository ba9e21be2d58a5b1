#include "run/warnings.h"

#include <algorithm>
#include <cstring>

#include "run/messages.h"

namespace vornak {

namespace {

/// Writes `number` in decimal at `to`; how many digits.
std::size_t decimal(unsigned long number, char* to) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  for (std::size_t at = 0; at < count; ++at)
    to[at] = digits[count - 1 - at];
  return count;
}

/// Says one warning about line `line` of the list, unless the most have been said already.
void warn(Warnings& warnings, unsigned long line, const Message& what, std::string_view value) {
  if (++warnings.given > most_warnings)
    return;
  // "list.txt:7", as editors and build systems read a place in a file.
  char where[64];
  const std::string_view name = warnings.list_name;
  std::size_t length = std::min<std::size_t>(name.size(), sizeof where - 24);
  std::memcpy(where, name.data(), length);
  where[length++] = ':';
  length += decimal(line, where + length);
  tell({where, length}, text_of(*warnings.console, what, true), value);
}

/// Says the warning for the line that the entry `text` ended, the last of `entries`.
void say_line(Warnings& warnings, unsigned long line, unsigned long entries, std::string_view text, const Quad& quad,
              bool address) {
  char value[24];
  if (entries > 1) {
    const std::size_t digits = decimal(entries, value);
    warn(warnings, line, split_line, {value, digits});
  } else if (!text.empty() && !address) {
    // What the Mac table gets for it: the places the line did not reach keep the line before's.
    std::size_t length = 0;
    for (std::size_t place = 0; place < quad.size(); ++place) {
      if (place > 0)
        value[length++] = '.';
      length += decimal(static_cast<unsigned char>(quad[place]), value + length);
    }
    warn(warnings, line, not_address, {value, length});
  }
}

}  // namespace

void check_line(Warnings& warnings, const Reader& list, std::string_view text, const Quad& quad, bool address) {
  const unsigned long entries = warnings.pieces + 1;
  warnings.pieces = 0;
  say_line(warnings, list.line, entries, text, quad, address);
}

void finish_warnings(Warnings& warnings, const Reader& list, std::string_view text, const Quad& quad, bool address) {
  // A last line without a line end: its last entry was counted as one that did not end it.
  if (warnings.pieces == 0)
    return;
  const unsigned long entries = warnings.pieces;
  warnings.pieces = 0;
  say_line(warnings, list.line, entries, text, quad, address);
}

void tell_held_back(const Warnings& warnings) {
  if (warnings.given <= most_warnings)
    return;
  char count[24];
  const std::size_t digits = decimal(warnings.given - most_warnings, count);
  tell(warnings.list_name, text_of(*warnings.console, more_warnings, true), {count, digits});
}

}  // namespace vornak
