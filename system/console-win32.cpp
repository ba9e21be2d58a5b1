// 64-bit Windows: standard output and standard error. A console takes the UTF-8 bytes as UTF-16,
// so that they show whatever its code page; a redirected stream takes the bytes as they are.
// The test build's seam names these writes by the stream, as on the other platforms, so that
// a test can tell a lost message from a lost file.

#include "system/win32.h"

namespace vornak {

namespace {

bool write_handle(HANDLE to, std::string_view bytes, const char* call) {
  while (!bytes.empty()) {
    if (win32::fault(call))
      return false;
    const DWORD chunk = bytes.size() > 1U << 30 ? 1U << 30 : static_cast<DWORD>(bytes.size());
    DWORD wrote = 0;
    if (!WriteFile(to, bytes.data(), chunk, &wrote, nullptr) || wrote == 0)
      return false;
    bytes.remove_prefix(wrote);
  }
  return true;
}

bool write_console(HANDLE console, std::string_view bytes, const char* call) {
  static wchar_t wide[1024];
  while (!bytes.empty()) {
    if (win32::fault(call))
      return false;
    // Never cut inside a UTF-8 sequence: its halves would show as two wrong characters.
    std::size_t take = bytes.size() < 512 ? bytes.size() : 512;
    while (take < bytes.size() && (static_cast<unsigned char>(bytes[take]) & 0xC0) == 0x80)
      --take;
    const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(take), wide, 1024);
    DWORD written = 0;
    if (length <= 0 || !WriteConsoleW(console, wide, static_cast<DWORD>(length), &written, nullptr) ||
        written != static_cast<DWORD>(length))
      return false;
    bytes.remove_prefix(take);
  }
  return true;
}

bool write_stream(DWORD which, std::string_view bytes, const char* call) {
  const HANDLE stream = GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
    return false;
  return win32::is_console(stream) ? write_console(stream, bytes, call) : write_handle(stream, bytes, call);
}

}  // namespace

bool write_standard_output(std::string_view bytes) {
  return write_stream(STD_OUTPUT_HANDLE, bytes, "write standard output");
}

void write_standard_error(std::string_view bytes) {
  write_stream(STD_ERROR_HANDLE, bytes, "write standard error");
}

}  // namespace vornak
