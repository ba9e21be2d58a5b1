#include <cstring>

#include "writers/formats.h"

namespace vornak {

// ip_bcast: a big-endian record count, then 4-byte records, the first 255.255.255.255.
// The count is known only at the end, so two blanks hold its place until mac_end.

void mac_header(Stream& out) {
  put(out, "  \xFF\xFF\xFF\xFF");
}

char* mac_entry(char* to, const Entry& entry) {
  std::memcpy(to, &entry.record.word, mac_most);
  return to + mac_most;
}

void mac_end(Stream& out, unsigned long entries) {
  const unsigned long records = entries + 1;
  if (!seek_start(out))
    return;
  // Over the placeholder where the buffer still holds the file from its start, else alone.
  out.buffer[0] = static_cast<char>(records / 256);
  out.buffer[1] = static_cast<char>(records % 256);
  if (out.used < 2)
    out.used = 2;
}

}  // namespace vornak
