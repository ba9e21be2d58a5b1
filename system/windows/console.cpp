// 64-bit Windows: standard output and standard error. A console takes the UTF-8 bytes as UTF-16,
// so that they show whatever its code page; a redirected stream takes the bytes as they are.
// The test build's seam names these writes by the stream, as on the other platforms, so that
// a test can tell a lost message from a lost file.

#include "system/windows/win32.h"

namespace vornak {

namespace {

/// Writes some of `bytes` to the console `to` as wide characters, never cutting a UTF-8
/// sequence, whose halves would show as two wrong characters.
std::size_t write_console(File to, const char* bytes, std::size_t size, const char* call) {
  static wchar_t wide[1024];
  if (win32::fault(call))
    return 0;
  std::size_t take = size < 512 ? size : 512;
  while (take < size && take > 1 && (static_cast<unsigned char>(bytes[take]) & 0xC0) == 0x80)
    --take;
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(take), wide, 1024);
  DWORD written = 0;
  if (length <= 0 || WriteConsoleW(win32::handle_of(to), wide, static_cast<DWORD>(length), &written, nullptr) == 0 ||
      written != static_cast<DWORD>(length))
    return 0;
  return take;
}

bool write_stream(DWORD which, std::string_view bytes, const char* call) {
  const HANDLE stream = GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
    return false;
  return write_all(win32::file_of(stream), bytes.data(), bytes.size(), call,
                   win32::is_console(stream) ? write_console : write_some);
}

}  // namespace

bool write_standard_output(std::string_view bytes) {
  return write_stream(STD_OUTPUT_HANDLE, bytes, "write standard output");
}

void write_standard_error(std::string_view bytes) {
  write_stream(STD_ERROR_HANDLE, bytes, "write standard error");
}

#ifdef VORNAK_FAULTS
void report_fault(const char* line, std::size_t size) {
  DWORD wrote = 0;
  ::WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, static_cast<DWORD>(size), &wrote, nullptr);
}
#endif

}  // namespace vornak
