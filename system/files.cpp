#include "system/files.h"

namespace vornak {

[[gnu::noinline]] bool write_all(File to, const char* bytes, std::size_t size, const char* call, WriteSome some) {
  while (size > 0) {
    const std::size_t wrote = some(to, bytes, size, call);
    if (wrote == 0)
      return false;
    bytes += wrote;
    size -= wrote;
  }
  return true;
}

bool write_file(File output, const char* bytes, std::size_t size) {
  return write_all(output, bytes, size, "write");
}

}  // namespace vornak
