#include "writers/writers.h"

namespace vornak {

// ip_bcast: a big-endian record count, then 4-byte records, the first 255.255.255.255.
// The count is known only at the end, so two blanks hold its place until mac_close.

void mac_header(Stream& out) {
  put(out, "  \xFF\xFF\xFF\xFF");
}

void mac_entry(Stream& out, const Quad& quad) {
  char* to = reserve(out, quad.size());
  for (const std::int16_t place : quad)
    *to++ = static_cast<char>(place);
  commit(out, to);
}

void mac_close(Stream& out, unsigned count) {
  if (!seek_start(out))
    return;
  put_byte(out, static_cast<unsigned char>(count / 256));
  put_byte(out, static_cast<unsigned char>(count % 256));
}

}  // namespace vornak
