#include "writers/stream.h"

#include <charconv>

namespace vornak {

bool flush(Stream& out) {
  if (out.used > 0 && !out.failed && std::fwrite(out.buffer.data(), 1, out.used, out.file) != out.used)
    out.failed = true;
  // Once a write has failed the file is wrong whatever follows, so later bytes are dropped.
  out.used = 0;
  return !out.failed;
}

bool seek_start(Stream& out) {
  if (flush(out) && std::fseek(out.file, 0, SEEK_SET) != 0)
    out.failed = true;
  return !out.failed;
}

void put_number(Stream& out, unsigned long number) {
  std::array<char, 24> digits{};
  const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  put(out, {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())});
}

}  // namespace vornak
