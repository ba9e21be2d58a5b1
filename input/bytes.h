#pragma once

// Bytes made in a word and stored at once: made one by one in memory, a copy of them waits for
// those stores to land.

#include <bit>
#include <cstddef>

namespace vornak {

/// How far the byte at `at` in the memory of a `Word` lies from its lowest bit.
template <class Word>
constexpr unsigned byte_shift(std::size_t at) {
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  return static_cast<unsigned>(8 * (std::endian::native == std::endian::little ? at : sizeof(Word) - 1 - at));
}

}  // namespace vornak
