#include "writers/writers.h"

namespace vornak {

// ip_bcast: a big-endian record count, then 4-byte records, the first 255.255.255.255.
// The count is known only at the end, so two blanks hold its place until mac_close.

void mac_header(Stream& out) {
  put(out, "  \xFF\xFF\xFF\xFF");
}

void mac_entry(Stream& out, const Quad& quad) {
  char* to = reserve<std::tuple_size_v<Quad>>(out);
  // Four stores of the low bytes, written out: a loop over the places cost twice as many
  // instructions as the record's bytes.
  to[0] = static_cast<char>(quad[0]);
  to[1] = static_cast<char>(quad[1]);
  to[2] = static_cast<char>(quad[2]);
  to[3] = static_cast<char>(quad[3]);
  commit(out, to + 4);
}

void mac_close(Stream& out, unsigned count) {
  if (!seek_start(out))
    return;
  put_byte(out, static_cast<unsigned char>(count / 256));
  put_byte(out, static_cast<unsigned char>(count % 256));
}

}  // namespace vornak
