#pragma once

// Numbers in plain decimal, as the tool's lines write them: the check's counts, the warnings'
// lines and pieces, and the test build's fault lines, which the system's side writes too.

#include <cstddef>

namespace vornak {

/// The most digits that decimal() writes: those of the largest unsigned long.
constexpr std::size_t decimal_digits = 20;

/// Writes `number` in decimal, with no sign, blank or leading zero, at `to`, which takes decimal_digits bytes; how many digits.
inline std::size_t decimal(unsigned long number, char* to) {
  char digits[decimal_digits];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  for (std::size_t at = 0; at < count; ++at)
    to[at] = digits[count - 1 - at];
  return count;
}

}  // namespace vornak
