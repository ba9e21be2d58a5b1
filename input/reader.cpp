#include "input/reader.h"

#include <algorithm>
#include <cstring>

namespace vornak {

namespace {

constexpr char cr = 0x0D;
constexpr char lf = 0x0A;
constexpr char ctrl_z = 0x1A;  // the MS-DOS end-of-file mark

// A chunk is decided by its 16 characters and, when a CR stands last among them, the byte
// behind that CR, which may be the LF of a CR LF.
constexpr std::size_t look_ahead = entry_chunk + 1;

/// Moves the unread bytes to the front and reads more behind them, up to a Ctrl-Z.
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
  // Text files from MS-DOS may close with Ctrl-Z; nothing behind it is part of the list.
  if (const void* mark = std::memchr(start, ctrl_z, got)) {
    got = static_cast<std::size_t>(static_cast<const char*>(mark) - start);
    reader.ended = true;
  }
  reader.filled = kept + got;
  reader.has_nul = std::memchr(reader.buffer.data(), '\0', reader.filled) != nullptr;
}

}  // namespace

bool next_entry(Reader& reader, std::string_view& text) {
  // The buffer keeps the CRs as read: each chunk drops its own, so that the usual CR LF costs
  // no more than a test of the byte behind the CR.
  for (;;) {
    while (reader.filled - reader.next < look_ahead && !reader.ended)
      refill(reader);
    if (reader.failed)
      return false;
    char* const start = reader.buffer.data() + reader.next;
    const std::size_t available = reader.filled - reader.next;
    const std::size_t window = std::min(entry_chunk, available);
    if (window == 0)
      return false;
    const void* line_end = std::memchr(start, lf, window);
    std::size_t length =
        line_end ? static_cast<std::size_t>(static_cast<const char*>(line_end) - start) : window;
    std::size_t taken = line_end ? length + 1 : length;
    if (const void* found = std::memchr(start, cr, length)) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - start);
      if (at + 1 == available || start[at + 1] != lf) {
        // Any other CR is dropped by moving the bytes before it one place on, over it; the
        // chunk is then looked at again.
        std::memmove(start + 1, start, at);
        ++reader.next;
        continue;
      }
      // A CR LF line end: the first LF is the one behind this CR.
      length = at;
      taken = at + 2;
    }
    reader.next += taken;
    // A copy of its own, so that the parser finds the text's end at a NUL instead of counting.
    char* const entry = reader.entry.data();
    std::memcpy(entry, start, entry_chunk);
    entry[length] = '\0';
    // A NUL ends the text; the bytes behind it in the same chunk are lost.
    text = {entry, reader.has_nul ? std::strlen(entry) : length};
    return true;
  }
}

}  // namespace vornak
