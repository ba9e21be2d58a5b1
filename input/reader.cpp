#include "input/reader.h"

#include <cstring>

namespace vornak {

namespace {

constexpr unsigned char cr = 0x0D;
constexpr unsigned char lf = 0x0A;
constexpr unsigned char ctrl_z = 0x1A;  // the MS-DOS end-of-file mark

/// Gets the next byte of the file into `byte`; false once the file has ended or failed.
bool next_byte(Reader& reader, unsigned char& byte) {
  if (reader.next == reader.filled) {
    if (reader.ended)
      return false;
    reader.filled = std::fread(reader.buffer.data(), 1, reader.buffer.size(), reader.file);
    reader.next = 0;
    if (reader.filled == 0) {
      reader.ended = true;
      reader.failed = std::ferror(reader.file) != 0;
      return false;
    }
  }
  byte = reader.buffer[reader.next++];
  return true;
}

}  // namespace

bool next_entry(Reader& reader, Entry& entry) {
  std::size_t stored = 0;
  unsigned char byte = 0;
  while (stored < entry_chunk && next_byte(reader, byte)) {
    // Text files from MS-DOS end lines in CR LF and may close with Ctrl-Z; both read as plain text does.
    if (byte == cr)
      continue;
    if (byte == ctrl_z) {
      reader.ended = true;
      reader.next = reader.filled;
      break;
    }
    entry.bytes[stored++] = static_cast<char>(byte);
    if (byte == lf)
      break;
  }
  if (reader.failed || stored == 0)
    return false;
  if (entry.bytes[stored - 1] == static_cast<char>(lf))
    --stored;
  const void* nul = std::memchr(entry.bytes.data(), '\0', stored);
  entry.length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - entry.bytes.data()) : stored;
  return true;
}

}  // namespace vornak
