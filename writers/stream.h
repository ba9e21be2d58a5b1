#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "input/bytes.h"
#include "system/files.h"

namespace vornak {

/// The most bytes that copy_short() takes: one entry's text.
constexpr std::size_t short_text = 16;

/// The most bytes that one reserve() asks for, the slack of its short copies among them.
// A REGEDIT4 key and value, the longest entry of any format.
constexpr std::size_t most_reserved = 128;

// What an entry wrote past a full buffer is moved to its front, and must fit there.
static_assert(buffer_size >= 2 * most_reserved);

// A buffer holds less than twice buffer_size, a power of two: the lengths of several ORed reach
// it exactly when one of them is full, which one test then tells for all.
static_assert((buffer_size & (buffer_size - 1)) == 0);

/// An open setup file with a buffer of its own.
// Buffered, so that a run costs little more than the bytes it writes.
struct Stream {
  File file;  ///< closed for a stream that only counts its bytes
  bool failed = false;  ///< some write to the file, or a move of its position, failed
  int error = 0;        ///< why, as the platform said it
  bool* stopped = nullptr;  ///< shared by the run's outputs: set by the first failed write; then none writes
  std::uint64_t offset = 0;  ///< where the buffered bytes go in the file
  std::uint64_t length = 0;  ///< the bytes of the file that this run has written
  std::size_t used = 0;
  /// Not zeroed: only the bytes put are written.
  // The bytes go out buffer_size at a time, a whole number of pages, and an entry that runs past
  // that waits in the room behind: a write that starts or ends inside a page costs the kernel
  // more than one of whole pages, and one from a buffer off a cache line more than one from it.
  alignas(buffer_alignment) std::array<char, buffer_size + most_reserved> buffer;
};

/// Hands the buffered bytes to the file; false once any write to it has failed.
bool flush(Stream& out);

/// Moves the write position back to the start of the file, first writing out the buffer unless it holds the file from its start; false on failure.
bool seek_start(Stream& out);

/// Writes out the first buffer_size bytes and moves the rest to the front.
void spill(Stream& out);

/// Appends `bytes`, writing out the buffer whenever it fills.
void put(Stream& out, std::string_view bytes);

/// Appends one byte, whatever its value.
inline void put_byte(Stream& out, unsigned char byte) {
  if (out.used >= buffer_size)
    spill(out);
  out.buffer[out.used++] = static_cast<char>(byte);
}

// Entries' bytes are laid down in three steps: reserve() says where they go, in a buffer that
// is not full, the copies of as many entries as the buffer surely has room for fill it with no
// further checks, each starting where the buffer is not full yet and taking at most `most`
// bytes and a short copy's slack, and keep() keeps what they filled. The run writes out every
// full buffer between such runs of entries, after one test for them all: few checks for every
// file keep a run near the cost of its bytes.

/// Where entries of at most `most` bytes and a short copy's slack each go, in a buffer that is not full.
template <std::size_t most>
inline char* reserve(Stream& out) {
  static_assert(most + short_text <= most_reserved);
  return out.buffer.data() + out.used;
}

/// Keeps the bytes copied since reserve(), up to `end`.
inline void keep(Stream& out, const char* end) {
  out.used = static_cast<std::size_t>(end - out.buffer.data());
}

/// Copies `bytes` to `to`; returns the end of the copy.
inline char* copy(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), bytes.size());
  return to + bytes.size();
}

/// Copies `bytes`, at most 16 of them with 16 readable from their start; returns the end of `bytes`.
// A fixed-size copy is a few moves, where one of a varying size calls the C library.
inline char* copy_short(char* to, std::string_view bytes) {
  std::memcpy(to, bytes.data(), short_text);
  return to + bytes.size();
}

/// A constant text of the setup files, padded with zeros to whole pieces of 16 bytes for copy_piece().
// Copied in whole pieces, each a move of fixed size as a short copy is, rather than at its exact
// size, which may cost more to start than a key's few bytes take to move (doc/performance.md).
template <std::size_t size>
struct Piece {
  static constexpr std::size_t length = size - 1;  ///< without the closing NUL
  static constexpr std::size_t pieces = (length + short_text - 1) / short_text;
  std::array<char, pieces * short_text> bytes{};

  explicit consteval Piece(const char (&text)[size]) {
    for (std::size_t at = 0; at < length; ++at)
      bytes[at] = text[at];
  }
};

/// Copies the first `count` pieces of 16 bytes of `piece`, all of them unless told; returns the end of its text.
template <std::size_t count = 0, std::size_t size>
inline char* copy_piece(char* to, const Piece<size>& piece) {
  constexpr std::size_t pieces = count == 0 ? Piece<size>::pieces : count;
  static_assert(pieces <= Piece<size>::pieces);
  // Written out, not as a loop: each piece a move of fixed size of its own, as the padding is
  // meant for, whatever a compiler would make of a loop.
  [&]<std::size_t... at>(std::index_sequence<at...>) {
    (std::memcpy(to + at * short_text, piece.bytes.data() + at * short_text, short_text), ...);
  }(std::make_index_sequence<pieces>());
  return to + Piece<size>::length;
}

/// A registry key's number in plain decimal, with no sign, blank or leading zero, held as the bytes of one word and counted up in it.
// The keys are numbered this way, so that no entry pays for a conversion.
struct KeyNumber {
  static constexpr std::size_t most = sizeof(std::uint64_t);  ///< digits it can hold
  std::uint64_t digits = std::uint64_t{'0'} << byte_shift<std::uint64_t>(0);  ///< its text in memory order, zeros behind it
  std::size_t length = 1;  ///< digits it has
};

/// Copies the digits of `number`; returns the end of them, fewer than KeyNumber::most bytes before the end of the copy.
inline char* copy_number(char* to, const KeyNumber& number) {
  std::memcpy(to, &number.digits, KeyNumber::most);
  return to + number.length;
}

/// Adds one to `number`, which has fewer than KeyNumber::most digits.
inline void count_up(KeyNumber& number) {
  std::size_t at = number.length - 1;
  const auto digit = [&] { return static_cast<char>(number.digits >> byte_shift<std::uint64_t>(at)); };
  // Nine counts in ten end at the last digit.
  while (digit() == '9') {
    number.digits -= std::uint64_t{'9' - '0'} << byte_shift<std::uint64_t>(at);
    if (at == 0) {
      // Every digit was a nine: a one before the zeros.
      constexpr bool little = std::endian::native == std::endian::little;
      number.digits = (little ? number.digits << 8 : number.digits >> 8) | std::uint64_t{'1'} << byte_shift<std::uint64_t>(0);
      ++number.length;
      return;
    }
    --at;
  }
  number.digits += std::uint64_t{1} << byte_shift<std::uint64_t>(at);
}

}  // namespace vornak
