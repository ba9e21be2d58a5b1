#include "writers/writers.h"

namespace vornak {

// ip.lst: one line, 255.255.255.255 and then every entry behind a comma, unquoted.

void javax_header(Stream& out) {
  put(out, "255.255.255.255");
}

void javax_entry(Stream& out, std::string_view text) {
  char* to = reserve<1 + short_text>(out);
  *to++ = ',';
  commit(out, copy_short(to, text));
}

void javax_close(Stream& out) {
  put(out, "\r\n");
}

}  // namespace vornak
