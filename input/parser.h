#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornak {

/// The four numbers of a dotted address, first place first, each a 16-bit signed value.
using Quad = std::array<std::int16_t, 4>;

/// What parse_quad() read.
struct Parsed {
  std::size_t read;  ///< bytes, all of them digits, signs, points or blanks
  bool address;      ///< the text is a dotted address and nothing more: four numbers from 0 to 255
};

/// Stores the numbers of "%d.%d.%d.%d" at the start of `text`, which ends at its first NUL, into `quad` place by place, leaving every place it does not reach as it was.
Parsed parse_quad(const char* text, Quad& quad);

}  // namespace vornak
