#include "input/reader.h"

#include <algorithm>
#include <cstring>

namespace vornak {

namespace {

constexpr char cr = 0x0D;
constexpr char lf = 0x0A;
constexpr char ctrl_z = 0x1A;  // the MS-DOS end-of-file mark

/// Where the first CR or LF stands among the 16 bytes at `bytes`; 16 if none does.
std::size_t first_line_byte(const char* bytes) {
  // A fixed count and no early exit, so that compilers make a few vector instructions of it:
  // a chunk is short, and a call to search for each byte costs more than looking at all 16.
  unsigned char first = entry_chunk;
  for (unsigned char at = 0; at < entry_chunk; ++at) {
    const bool stop = bytes[at] == cr || bytes[at] == lf;
    first = std::min(first, stop ? at : static_cast<unsigned char>(entry_chunk));
  }
  return first;
}

/// Turns the `got` bytes of a UTF-16 list at `start` into its ASCII text in place; how many bytes
/// it is. A character beyond ASCII fails the list: its bytes would be no address in any file.
std::size_t from_utf16(Reader& reader, char* start, std::size_t got) {
  std::size_t text = 0;
  for (std::size_t at = 0; at < got; ++at) {
    if (!reader.odd) {
      reader.half = start[at];
      reader.odd = true;
      continue;
    }
    reader.odd = false;
    const auto first = static_cast<unsigned char>(reader.half);
    const auto second = static_cast<unsigned char>(start[at]);
    const unsigned unit = reader.utf16 == 1 ? first | second << 8 : first << 8 | second;
    if (unit >= 0x80) {
      reader.beyond_ascii = reader.failed = reader.ended = true;
      reader.error = 0;
      break;
    }
    start[text++] = static_cast<char>(unit);
  }
  return text;
}

/// Reads what has arrived behind the bytes in the buffer, up to a Ctrl-Z.
void read_more(Reader& reader) {
  char* start = reader.buffer.data() + reader.filled;
  // What has arrived, not a full buffer: from a pipe, a Ctrl-Z must end the list at once.
  const long read = read_list(reader.file, start, list_front + list_buffer_size - reader.filled);
  if (read <= 0) {
    reader.ended = true;
    // A UTF-16 list that ends inside a character was cut short, or is no UTF-16 at all.
    reader.failed = read < 0 || reader.odd;
    reader.error = read < 0 ? last_error() : 0;
    return;
  }
  auto got = static_cast<std::size_t>(read);
  // Notepad's "Unicode" starts with a mark of the byte order, FF FE, other editors' with FE FF:
  // looked for before a Ctrl-Z is, which may be half of a UTF-16 character. A pipe may bring
  // the mark's first byte alone, and the second with the next read.
  char* const list_start = reader.buffer.data() + list_front;
  const std::size_t before = reader.filled - list_front;
  if (!reader.begun && reader.utf16 == 0 && before < 2 && before + got >= 2) {
    const auto a = static_cast<unsigned char>(list_start[0]);
    const auto b = static_cast<unsigned char>(list_start[1]);
    if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) {
      reader.utf16 = a == 0xFF ? 1 : 2;
      got = before + got - 2;
      std::memmove(list_start, list_start + 2, got);
      reader.filled = list_front;
      start = list_start;
    }
  }
  if (reader.utf16 != 0)
    got = from_utf16(reader, start, got);
  // Text files from MS-DOS may close with Ctrl-Z; nothing behind it is part of the list.
  if (const void* mark = std::memchr(start, ctrl_z, got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(mark) - start);
    reader.ended = true;
  }
  reader.filled += got;
}

/// Moves the unread bytes to the front and reads behind them until a chunk can be decided or the list has ended; false when no byte is left or the list cannot be read.
bool refill(Reader& reader) {
  const std::size_t kept = reader.filled - reader.next;
  static_assert(look_ahead - 1 <= list_front);
  std::memmove(reader.buffer.data() + list_front - kept, reader.buffer.data() + reader.next, kept);
  reader.next = list_front - kept;
  reader.filled = list_front;
  while (reader.filled - reader.next < look_ahead && !reader.ended)
    read_more(reader);
  // Editors on Windows start a UTF-8 file with a byte-order mark, which is no part of the first
  // address. Looked for once, here, so that the entries pay nothing for it.
  if (!reader.begun) {
    reader.begun = true;
    if (reader.filled - reader.next >= 3 && std::memcmp(reader.buffer.data() + reader.next, "\xEF\xBB\xBF", 3) == 0) {
      reader.next += 3;
      while (reader.filled - reader.next < look_ahead && !reader.ended)
        read_more(reader);
    }
  }
  // The last chunk looks at 16 bytes, some of them behind the list's end: they are given a value.
  std::memset(reader.buffer.data() + reader.filled, 0, entry_chunk);
  reader.has_nul = std::memchr(reader.buffer.data() + reader.next, '\0', reader.filled - reader.next) != nullptr;
  return !reader.failed && reader.filled > reader.next;
}

/// Takes the `length` bytes at `start`, the reader's next, as the entry and the `line_end` bytes behind them, none where the chunk ends no line; returns the entry's copy, closed by a NUL.
char* take_entry(Reader& reader, const char* start, std::size_t length, std::size_t line_end) {
  reader.next += length + line_end;
  reader.line_ended = line_end > 0;
  reader.lines_ended += reader.line_ended ? 1 : 0;
  // A copy of its own, so that the parser finds the text's end at a NUL instead of counting.
  char* const entry = reader.entry.data();
  std::memcpy(entry, start, entry_chunk);
  entry[length] = '\0';
  return entry;
}

}  // namespace

bool next_entry(Reader& reader, std::string_view& text) {
  // The buffer keeps the CRs as read: each chunk drops its own, so that the usual CR LF costs
  // no more than a test of the byte behind the CR.
  for (;;) {
    if (reader.filled - reader.next < look_ahead && !refill(reader))
      return false;
    char* const start = reader.buffer.data() + reader.next;
    const std::size_t available = reader.filled - reader.next;
    const std::size_t window = std::min(entry_chunk, available);
    const std::size_t length = std::min(first_line_byte(start), window);
    std::size_t line_end = 0;
    if (length < window) {
      if (start[length] == cr) {
        if (length + 1 == available || start[length + 1] != lf) {
          // A CR that ends no line is dropped by moving the bytes before it one place on,
          // over it; the chunk is then looked at again.
          std::memmove(start + 1, start, length);
          ++reader.next;
          continue;
        }
        ++line_end;  // the CR of a CR LF
      }
      ++line_end;  // the LF
    }
    const char* const entry = take_entry(reader, start, length, line_end);
    // A NUL ends the text; the bytes behind it in the same chunk are lost.
    text = {entry, reader.has_nul ? std::strlen(entry) : length};
    return true;
  }
}

bool next_parsed_entry(Reader& reader, std::string_view& text, Quad& quad, Parsed& parsed) {
  // The usual line, an address and its line end, is parsed where it stands in the buffer: the
  // parser meets the line end as it reads, so the search for it is skipped. That search is what
  // each entry waits for, since the next one starts where it ends.
  if (reader.filled - reader.next >= look_ahead) {
    const char* const start = reader.buffer.data() + reader.next;
    Quad values{};
    if (parse_line(start, values, parsed)) {
      const std::size_t length = parsed.read;
      const bool lf_alone = start[length] == lf;
      // A CR that ends no line is dropped by next_entry(), which then reads on behind it.
      if (lf_alone || start[length + 1] == lf) {
        quad = values;
        // The line holds digits and points alone: no NUL to end its text sooner.
        text = {take_entry(reader, start, length, lf_alone ? 1 : 2), length};
        return true;
      }
    }
  }
  if (!next_entry(reader, text))
    return false;
  parsed = parse_quad(text.data(), quad);
  return true;
}

void take_usual_lines(Reader& reader, const UsualLines& lines, unsigned long count) {
  if (count == 0)
    return;
  reader.next = static_cast<std::size_t>(lines.at - reader.buffer.data());
  reader.line_ended = true;
  reader.lines_ended += count;
}

}  // namespace vornak
