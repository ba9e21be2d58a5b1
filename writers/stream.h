#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace vornak {

/// An open setup file with a buffer of its own, so that a run costs little more than the bytes it writes.
struct Stream {
  std::FILE* file = nullptr;
  bool failed = false;  ///< some write to the file, or a move of its position, failed
  std::size_t used = 0;
  std::array<char, 1 << 16> buffer{};
};

/// Hands the buffered bytes to the file; false once any write to it has failed.
bool flush(Stream& out);

/// Writes out the buffer and moves the write position back to the start of the file; false on failure.
bool seek_start(Stream& out);

/// Appends `bytes`, writing out the buffer whenever it fills.
inline void put(Stream& out, std::string_view bytes) {
  while (bytes.size() > out.buffer.size() - out.used) {
    const std::size_t room = out.buffer.size() - out.used;
    std::memcpy(out.buffer.data() + out.used, bytes.data(), room);
    out.used += room;
    bytes.remove_prefix(room);
    flush(out);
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

/// Appends `number` in plain decimal, with no sign, blank or leading zero.
void put_number(Stream& out, unsigned long number);

}  // namespace vornak
