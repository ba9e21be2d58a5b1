#pragma once

// Warnings on standard error about list lines that the setup files may not take as the user
// meant them: lines that are no address, comments, two addresses on a line, full-width digits,
// netmasks, commas that ip.lst reads as a new entry, empty lines, and lines long enough to be
// cut into several entries.

#include <array>
#include <cstddef>
#include <string_view>

#include "input/parser.h"
#include "input/reader.h"
#include "run/console.h"

namespace vornak {

/// The warnings of one run.
struct Warnings {
  const Console* console = nullptr;
  const char* list_name = nullptr;
  unsigned long given = 0;   ///< warnings said, or held back past the most
  unsigned long pieces = 0;  ///< entries taken so far from the line being read that did not end it
  std::array<Quad, 4> piece_quads = {};  ///< what the Mac table got for the first of those pieces
  std::array<unsigned char, 4> piece_ends = {};  ///< where each of them ends in `line`
  std::size_t kept = 0;                ///< bytes of the line kept in `line`
  std::array<char, 64> line = {};      ///< the start of the line being read, for what a warning says of it
};

/// The first full-width digit (０ to ９, where an address wants its ASCII twin) in `text`, as the text holds it: in UTF-8 where the whole text reads as UTF-8, otherwise in Shift_JIS or, where Shift_JIS finds none and the edition shows EUC-JP, in EUC-JP; empty for none.
std::string_view find_wide_digit(std::string_view text);

/// The most warnings said; the rest are counted.
constexpr unsigned long most_warnings = 20;

/// Keeps the start of the line's `text` and its end, for a warning about the line.
void keep_piece(Warnings& warnings, std::string_view text);

/// Warns about the line that the entry `text`, just read into `quad`, ended or split (cold).
void check_line(Warnings& warnings, const Reader& list, std::string_view text, const Quad& quad, bool address);

/// Takes note of the entry just read from `list`; most entries, one broadcast address a line, ending in an odd number, cost a test or two and no call.
inline void note_entry(Warnings& warnings, const Reader& list, std::string_view text, const Quad& quad, bool address) {
  if (!list.line_ended) {
    if (warnings.pieces < warnings.piece_quads.size())
      warnings.piece_quads[warnings.pieces] = quad;
    keep_piece(warnings, text);
    ++warnings.pieces;
  } else if (warnings.pieces > 0 || !address || (quad[3] & 1) == 0) {
    // An address that ends in an even number may be a netmask, which check_line() tells.
    check_line(warnings, list, text, quad, address);
  }
}

/// Warns about the list's last line where it had no line end, once the list has ended.
void finish_warnings(Warnings& warnings, const Reader& list, std::string_view text, const Quad& quad, bool address);

/// Says how many warnings were held back past the most.
// Cold: a list with that many warnings is rare, and every run ends with the test for it.
[[gnu::cold]] void tell_count_held_back(const Warnings& warnings);

/// Says how many warnings were held back, if any.
inline void tell_held_back(const Warnings& warnings) {
  if (warnings.given > most_warnings)
    tell_count_held_back(warnings);
}

}  // namespace vornak
