#include "writers/formats.h"

namespace vornak {

// ip.lst: one line, 255.255.255.255 and then every entry behind a comma, unquoted.

void javax_header(Stream& out) {
  put(out, "255.255.255.255");
}

char* javax_entry(char* to, const Entry& entry) {
  *to++ = ',';
  return copy_short(to, entry.text);
}

void javax_end(Stream& out, unsigned long) {
  put(out, "\r\n");
}

}  // namespace vornak
