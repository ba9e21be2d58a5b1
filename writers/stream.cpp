#include "writers/stream.h"

#include <algorithm>

namespace vornak {

bool flush(Stream& out) {
  // After one short write the disk is full, and on MS-DOS more writes can damage it: the run
  // is lost anyway, so no file is written any more, and the one that failed is still named.
  const bool stopped = out.stopped != nullptr && *out.stopped;
  // A stream with no file counts its bytes, for a check that writes nothing.
  if (out.used > 0 && !out.failed && !stopped && out.file.is_open() && !write_file(out.file, out.buffer.data(), out.used)) {
    out.failed = true;
    out.error = last_error();
  }
  if (out.failed && out.stopped != nullptr)
    *out.stopped = true;
  if (!out.failed) {
    out.offset += out.used;
    out.length = std::max(out.length, out.offset);
  }
  // Once a write has failed the file is wrong whatever follows, so later bytes are dropped.
  out.used = 0;
  return !out.failed;
}

bool seek_start(Stream& out) {
  // Bytes that are still all in the buffer from the file's start stay there, to go out once;
  // the file's position is then still at its start.
  if (out.offset == 0)
    return !out.failed;
  flush(out);
  if (!out.failed && out.file.is_open() && !rewind_file(out.file)) {
    out.failed = true;
    out.error = last_error();
  }
  out.offset = 0;
  return !out.failed;
}

void spill(Stream& out) {
  const std::size_t over = out.used - buffer_size;
  out.used = buffer_size;
  flush(out);
  std::memcpy(out.buffer.data(), out.buffer.data() + buffer_size, over);
  out.used = over;
}

void put(Stream& out, std::string_view bytes) {
  while (!bytes.empty()) {
    if (out.used >= buffer_size)
      spill(out);
    const std::size_t part = std::min(bytes.size(), buffer_size - out.used);
    std::memcpy(out.buffer.data() + out.used, bytes.data(), part);
    out.used += part;
    bytes.remove_prefix(part);
  }
}

}  // namespace vornak
