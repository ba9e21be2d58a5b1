#include "run/warnings.h"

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
void warn(Warnings& warnings, unsigned long line, const Message& what, std::string_view value,
          std::string_view second = {}) {
  if (++warnings.given > most_warnings)
    return;
  // "list.txt:7", as editors and build systems read a place in a file: the name whole, however
  // long, or the place would be in another file.
  char place[24];
  place[0] = ':';
  const std::size_t length = 1 + decimal(line, place + 1);
  tell_place(warnings.list_name, {place, length}, text_of(*warnings.console, what, true), value, second);
}

/// Writes `quad` as the Mac table holds it, four numbers from 0 to 255 with points, at `to`; how many bytes.
std::size_t dotted(const Quad& quad, char* to) {
  std::size_t length = 0;
  for (std::size_t place = 0; place < quad.size(); ++place) {
    if (place > 0)
      to[length++] = '.';
    length += decimal(static_cast<unsigned char>(quad[place]), to + length);
  }
  return length;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

/// True when `text` is an address with blanks or tabs before or after it and nothing else.
bool blanks_around_address(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_blank(text[first]))
    ++first;
  while (last > first && is_blank(text[last - 1]))
    --last;
  if (first == last || (first == 0 && last == text.size()))
    return false;
  char core[2 * entry_chunk] = {};
  for (std::size_t at = first; at < last; ++at)
    core[at - first] = text[at];
  Quad ignored{};
  return parse_quad(core, ignored).address;
}

/// What the Mac table got for each of the `entries` of a split line, the last `last`, joined as a list in the language of standard error.
// At most four, then how many more.
std::size_t piece_values(const Warnings& warnings, unsigned long entries, const Quad& last, char* to) {
  const unsigned long shown = entries <= warnings.piece_quads.size() ? entries : warnings.piece_quads.size() - 1;
  std::size_t length = 0;
  const auto add = [&](std::string_view bytes) {
    for (const char c : bytes)
      to[length++] = c;
  };
  for (unsigned long piece = 0; piece < shown; ++piece) {
    if (piece > 0)
      add(text_of(*warnings.console, piece + 1 == entries ? last_separator : separator, true));
    length += dotted(piece + 1 == entries ? last : warnings.piece_quads[piece], to + length);
  }
  if (shown < entries) {
    // "%s" stands for the count.
    const std::string_view more = text_of(*warnings.console, more_pieces, true);
    const std::size_t mark = more.find("%s");
    char count[24];
    add({more.data(), mark});
    add({count, decimal(entries - shown, count)});
    add({more.data() + mark + 2, more.size() - mark - 2});
  }
  return length;
}

/// Says the warning for the line that the entry `text` ended, the last of `entries`.
void say_line(Warnings& warnings, unsigned long line, unsigned long entries, std::string_view text, const Quad& quad,
              bool address) {
  char value[24];
  if (entries > 1) {
    char pieces[160];
    const std::size_t digits = decimal(entries, value);
    const std::size_t length = piece_values(warnings, entries, quad, pieces);
    warn(warnings, line, split_line, {value, digits}, {pieces, length});
  } else if (blanks_around_address(text)) {
    warn(warnings, line, blank_around, {});
  } else if (!text.empty() && !address) {
    // What the Mac table gets for it: the places the line did not reach keep the line before's.
    const std::size_t length = dotted(quad, value);
    warn(warnings, line, not_address, {value, length});
  }
}

}  // namespace

void check_line(Warnings& warnings, const Reader& list, std::string_view text, const Quad& quad, bool address) {
  const unsigned long entries = warnings.pieces + 1;
  warnings.pieces = 0;
  say_line(warnings, line_of_entry(list), entries, text, quad, address);
}

void finish_warnings(Warnings& warnings, const Reader& list, std::string_view text, const Quad& quad, bool address) {
  // A last line without a line end: its last entry was counted as one that did not end it.
  if (warnings.pieces == 0)
    return;
  const unsigned long entries = warnings.pieces;
  warnings.pieces = 0;
  say_line(warnings, line_of_entry(list), entries, text, quad, address);
}

void tell_held_back(const Warnings& warnings) {
  if (warnings.given <= most_warnings)
    return;
  char count[24];
  const std::size_t digits = decimal(warnings.given - most_warnings, count);
  tell(warnings.list_name, text_of(*warnings.console, more_warnings, true), {count, digits});
}

}  // namespace vornak
