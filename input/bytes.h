#pragma once

// Bytes made in a word and stored at once: made one by one in memory, a copy of them waits for
// those stores to land.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vornak {

/// How far the byte at `at` in the memory of a `Word` lies from its lowest bit.
template <class Word>
constexpr unsigned byte_shift(std::size_t at) {
  static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
  return static_cast<unsigned>(8 * (std::endian::native == std::endian::little ? at : sizeof(Word) - 1 - at));
}

/// Eight bytes of memory as one word, in memory order.
inline std::uint64_t word_at(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

/// The bits of a word_at() that hold its first `bytes` bytes, from 1 to 8.
constexpr std::uint64_t first_bytes(std::size_t bytes) {
  constexpr std::uint64_t all = ~std::uint64_t{0};
  const auto beyond = static_cast<unsigned>(64 - 8 * bytes);
  return std::endian::native == std::endian::little ? all >> beyond : all << beyond;
}

/// The word of the bytes of `text`, at most 8, zeros behind them.
template <std::size_t size>
constexpr std::uint64_t word_of(const char (&text)[size]) {
  static_assert(size <= 9);
  std::array<char, 8> bytes{};
  for (std::size_t at = 0; at + 1 < size; ++at)
    bytes[at] = text[at];
  return std::bit_cast<std::uint64_t>(bytes);
}

/// `word` with its bytes moved `bytes` places toward its start in memory, fewer than 8, zeros behind them.
constexpr std::uint64_t toward_start(std::uint64_t word, std::size_t bytes) {
  const auto bits = static_cast<unsigned>(8 * bytes);
  return std::endian::native == std::endian::little ? word >> bits : word << bits;
}

/// `word` with its bytes moved `bytes` places toward its end in memory, fewer than 8, zeros before them.
constexpr std::uint64_t toward_end(std::uint64_t word, std::size_t bytes) {
  const auto bits = static_cast<unsigned>(8 * bytes);
  return std::endian::native == std::endian::little ? word << bits : word >> bits;
}

/// Stores `word` at `at` in memory order.
inline void store_word(char* at, std::uint64_t word) {
  std::memcpy(at, &word, sizeof word);
}

}  // namespace vornak
