#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

namespace vornak {

/// The address list being read, with a buffer of its own over the open file.
struct Reader {
  std::FILE* file = nullptr;
  bool ended = false;   ///< end of file, a Ctrl-Z, or a read error was met
  bool failed = false;  ///< the file could not be read
  std::size_t next = 0;
  std::size_t filled = 0;
  std::array<unsigned char, 1 << 16> buffer{};
};

/// The most characters one entry takes from the list.
constexpr std::size_t entry_chunk = 16;

/// One chunk of the address list: its bytes and the length of its text.
struct Entry {
  std::array<char, entry_chunk> bytes{};
  std::size_t length = 0;

  /// The entry's text: the chunk without its line end, up to its first NUL.
  std::string_view text() const { return {bytes.data(), length}; }
};

/// Reads the next chunk of at most 16 characters up to and including a line end; false at the end of the list or when it cannot be read (then `failed`).
bool next_entry(Reader& reader, Entry& entry);

}  // namespace vornak
