#include "input/reader.h"

#include <algorithm>
#include <cstring>

namespace vornak {

namespace {

constexpr char cr = 0x0D;
constexpr char lf = 0x0A;
constexpr char ctrl_z = 0x1A;  // the MS-DOS end-of-file mark

/// The first CR in [from, end), or `end`.
char* find_cr(char* from, char* end) {
  void* found = std::memchr(from, cr, static_cast<std::size_t>(end - from));
  return found ? static_cast<char*>(found) : end;
}

/// Drops every CR from `bytes`; returns how many bytes are left.
std::size_t drop_crs(char* bytes, std::size_t size) {
  char* const end = bytes + size;
  char* out = find_cr(bytes, end);
  // Moved a run at a time: in a CR LF list the runs are whole lines.
  for (char* in = out; in != end;) {
    ++in;
    char* const run_end = find_cr(in, end);
    std::memmove(out, in, static_cast<std::size_t>(run_end - in));
    out += run_end - in;
    in = run_end;
  }
  return static_cast<std::size_t>(out - bytes);
}

/// Moves the unread bytes to the front and reads more behind them, so that the buffer holds
/// the list as the reading rules take it: no CR, and nothing from a Ctrl-Z on.
void refill(Reader& reader) {
  const std::size_t kept = reader.filled - reader.next;
  std::memmove(reader.buffer.data(), reader.buffer.data() + reader.next, kept);
  reader.next = 0;
  reader.filled = kept;
  if (reader.ended)
    return;
  char* const start = reader.buffer.data() + kept;
  // What has arrived, not a full buffer: from a pipe, a Ctrl-Z must end the list at once.
  const long read = read_list(reader.file, start, buffer_size - kept);
  if (read <= 0) {
    reader.ended = true;
    reader.failed = read < 0;
    return;
  }
  auto got = static_cast<std::size_t>(read);
  // Text files from MS-DOS end lines in CR LF and may close with Ctrl-Z; both read as plain text does.
  if (const void* mark = std::memchr(start, ctrl_z, got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(mark) - start);
    reader.ended = true;
  }
  reader.filled = kept + drop_crs(start, got);
  reader.has_nul = std::memchr(reader.buffer.data(), '\0', reader.filled) != nullptr;
}

}  // namespace

bool next_entry(Reader& reader, std::string_view& text) {
  // A chunk needs up to 16 bytes in the buffer; fewer are there only at the end of the list.
  while (reader.filled - reader.next < entry_chunk && !reader.ended)
    refill(reader);
  if (reader.failed)
    return false;
  const char* const start = reader.buffer.data() + reader.next;
  const std::size_t window = std::min(entry_chunk, reader.filled - reader.next);
  if (window == 0)
    return false;
  const void* line_end = std::memchr(start, lf, window);
  const std::size_t length =
      line_end ? static_cast<std::size_t>(static_cast<const char*>(line_end) - start) : window;
  reader.next += line_end ? length + 1 : length;
  text = {start, length};
  // A NUL ends the text; the bytes behind it in the same chunk are lost.
  if (reader.has_nul)
    text = {start, std::min(length, text.find('\0'))};
  return true;
}

}  // namespace vornak
