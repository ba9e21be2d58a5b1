#include "run/console.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vornak {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

#ifdef _WIN32
/// Writes UTF-8 `text` to the console as UTF-16, so that it shows whatever the console's code page.
bool write_wide(std::string_view text) {
  if (text.empty())
    return true;
  std::wstring wide(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                         static_cast<int>(wide.size()));
  DWORD written = 0;
  return length > 0 &&
         WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), wide.data(), static_cast<DWORD>(length), &written, nullptr) &&
         written == static_cast<DWORD>(length);
}
#else
// With a standard descriptor closed, the first file the run opens would take its number and
// the messages would land in a setup file. A read-only /dev/null holds the place, so writes
// to it fail and are noticed.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1) {
      const int held = open("/dev/null", O_RDONLY);
      if (held != fd && held >= 0)
        close(held);
    }
  }
}
#endif

}  // namespace

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = "";
  for (const char* setting : {lc_all, lc_ctype, lang}) {
    if (setting != nullptr && *setting != '\0') {
      name = setting;
      break;
    }
  }
  std::string_view codeset(name);
  const auto point = codeset.find('.');
  if (point == std::string_view::npos)
    return false;
  codeset.remove_prefix(point + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (const char c : codeset) {
    if (c != '-')
      folded += lower(c);
  }
  return folded == "utf8";
}

Console open_console() {
  Console console;
#ifdef _WIN32
  // Line ends are written as CR LF already; text mode would make them CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  DWORD mode = 0;
  console.wide = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  console.utf8 = console.wide || GetConsoleOutputCP() == CP_UTF8;
#else
  hold_standard_descriptors();
  console.utf8 = locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
#endif
  return console;
}

void say(Console& console, std::string_view line) {
#ifdef _WIN32
  if (console.wide) {
    if (!write_wide(line) || !write_wide("\r\n"))
      console.failed = true;
    return;
  }
#endif
  if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fputs("\r\n", stdout) == EOF)
    console.failed = true;
}

void say(Console& console, const Message& message) {
  say(console, console.utf8 ? message.utf8 : message.shift_jis);
}

bool finish(Console& console) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
    console.failed = true;
  if (console.failed)
    std::fprintf(stderr, "%s\r\n", console.utf8 ? stdout_write.utf8 : stdout_write.shift_jis);
  return !console.failed;
}

}  // namespace vornak
