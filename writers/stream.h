#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "system/system.h"

namespace vornak {

/// An open setup file with a buffer of its own, so that a run costs little more than the bytes it writes.
struct Stream {
  File file;
  bool failed = false;  ///< some write to the file, or a move of its position, failed
  std::size_t used = 0;
  std::array<char, buffer_size> buffer;  ///< not zeroed: only the bytes put are written
};

/// Hands the buffered bytes to the file; false once any write to it has failed.
bool flush(Stream& out);

/// Writes out the buffer and moves the write position back to the start of the file; false on failure.
bool seek_start(Stream& out);

/// Appends `bytes` when the buffer is short of room for them.
void put_long(Stream& out, std::string_view bytes);

/// Appends `bytes`, writing out the buffer whenever it fills.
inline void put(Stream& out, std::string_view bytes) {
  // Small enough to inline, so that copying a literal of known length compiles to a few moves.
  if (bytes.size() > out.buffer.size() - out.used) {
    put_long(out, bytes);
    return;
  }
  std::memcpy(out.buffer.data() + out.used, bytes.data(), bytes.size());
  out.used += bytes.size();
}

/// Appends one byte, whatever its value.
inline void put_byte(Stream& out, unsigned char byte) {
  if (out.used == out.buffer.size())
    flush(out);
  out.buffer[out.used++] = static_cast<char>(byte);
}

/// A count in plain decimal, with no sign, blank or leading zero, counted up in place: the
/// registry keys are numbered this way, so that no entry pays for a conversion.
struct Decimal {
  std::array<char, 20> digits{'0', '0', '0', '0', '0', '0', '0', '0', '0', '0',
                              '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  std::size_t first = digits.size() - 1;

  std::string_view text() const { return {digits.data() + first, digits.size() - first}; }
};

/// Adds one to `number`.
void count_up(Decimal& number);

}  // namespace vornak
