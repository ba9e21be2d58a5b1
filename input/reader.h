#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "input/parser.h"
#include "system/files.h"

namespace vornak {

/// The most characters one entry takes from the list.
constexpr std::size_t entry_chunk = 16;

/// The bytes from a chunk's start that decide it: its 16 and, when a CR stands last among them, the byte behind that CR, which may be the LF of a CR LF.
constexpr std::size_t look_ahead = entry_chunk + 1;

static_assert(list_buffer_size > look_ahead);

/// Where in the reader's buffer each read puts its bytes: room before it for those not yet taken, fewer than a chunk and its look-ahead.
constexpr std::size_t list_front = entry_chunk;

/// The address list being read, with a buffer of its own over the open file.
struct Reader {
  File file;
  bool ended = false;     ///< end of file, a Ctrl-Z, or a read error was met
  bool failed = false;    ///< the file could not be read, or is UTF-16 that ends inside a character or holds one beyond ASCII
  int error = 0;          ///< why, as the platform said it
  bool line_ended = false;  ///< the entry last handed out ended its line
  unsigned long lines_ended = 0;  ///< line ends taken so far, the last entry's among them
  bool has_nul = false;   ///< the buffer holds a NUL byte somewhere
  bool begun = false;     ///< the start of the list has been looked at for a byte-order mark
  unsigned char utf16 = 0;  ///< 1 for a list in UTF-16 little-endian, 2 big-endian, 0 for bytes as they are
  bool odd = false;       ///< a UTF-16 list's last read ended inside a character, whose first byte is `half`; at the list's end, `failed` with `error` 0
  char half = 0;
  bool beyond_ascii = false;  ///< the UTF-16 list holds a character beyond ASCII (then `failed`, `error` 0)
  std::size_t next = list_front;    ///< first byte not yet taken
  std::size_t filled = list_front;  ///< end of the bytes in the buffer, none from a Ctrl-Z on
  /// Not zeroed: only the bytes read are looked at, and the 16 behind them, which each refill
  /// zeroes, so that every chunk is searched and copied 16 bytes at a time. The bytes not yet
  /// taken are moved to just before `list_front`, and each read goes to it.
  // A read whose start and end fall inside pages of the file, or into the buffer off a cache
  // line, costs the kernel's copy more than one of whole pages to the same place.
  alignas(buffer_alignment) std::array<char, list_front + list_buffer_size + entry_chunk> buffer;
  /// The entry last handed out, closed by a NUL, with 16 readable bytes from its start.
  std::array<char, 2 * entry_chunk> entry;
};

/// The line of the list, from 1, that the entry last handed out comes from.
inline unsigned long line_of_entry(const Reader& reader) {
  return reader.lines_ended + (reader.line_ended ? 0 : 1);
}

/// Reads the next chunk of at most 16 characters up to and including a line end and sets `text` to it without the line end, up to its first NUL; `text` stays valid until the next call, is followed by a NUL and has 16 readable bytes from its start. False at the end of the list or when it cannot be read (then `failed`).
bool next_entry(Reader& reader, std::string_view& text);

/// Does what next_entry() and then parse_quad() on its text do; false where next_entry() is.
bool next_parsed_entry(Reader& reader, std::string_view& text, Quad& quad, Parsed& parsed);

/// The usual lines that stand next in a reader's buffer, each an address and its line end, read where they stand.
struct UsualLines {
  const char* at;      ///< the start of the next line
  unsigned long left;  ///< how many more may be read: lines that can surely be decided in the buffer, or fewer
};

/// The usual lines next in `reader`'s buffer, once the start of the list has been read.
inline UsualLines usual_lines(const Reader& reader) {
  const std::size_t available = reader.filled - reader.next;
  // A usual line takes at most look_ahead bytes, and is decided with look_ahead from its start.
  const unsigned long left = reader.begun && available >= look_ahead ? (available - look_ahead) / look_ahead + 1 : 0;
  return {reader.buffer.data() + reader.next, left};
}

/// Reads the next line, where `lines` has one left and it is an address of four numbers from 0 to 255, the last odd, and a line end, as next_parsed_entry() would read it: sets `text` to it in the buffer, without its line end, and `address` to its bytes, and moves on behind it; false, moving nowhere and setting nothing, for any other line.
[[gnu::always_inline]] inline bool next_usual_line(UsualLines& lines, std::string_view& text, AddressBytes& address) {
  if (lines.left == 0)
    return false;
  AddressBytes read{};
  const std::size_t length = read_address(lines.at, read);
  // Nearly every broadcast address ends in an odd number, and every netmask, which a warning
  // names, in an even one: the warnings look at those.
  if (length == 0 || (read.word >> byte_shift<std::uint32_t>(3) & 1U) == 0)
    return false;
  const std::size_t end = lines.at[length] == '\n' ? 1 : lines.at[length + 1] == '\n' ? 2 : 0;
  // A CR that ends no line is for next_entry() to drop.
  if (end == 0)
    return false;
  text = {lines.at, length};
  address = read;
  lines.at += length + end;
  --lines.left;
  return true;
}

/// Takes the `count` lines read from `lines` since usual_lines() as entries of `reader`.
void take_usual_lines(Reader& reader, const UsualLines& lines, unsigned long count);

}  // namespace vornak
