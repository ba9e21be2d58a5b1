#include "run/console.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vornak {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

#ifndef _WIN32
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
#ifndef _WIN32
  hold_standard_descriptors();
#endif
  Console console;
  console.utf8 = locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  return console;
}

void say(const Console&, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputs("\r\n", stdout);
}

void say(const Console& console, const Message& message) {
  say(console, console.utf8 ? message.utf8 : message.shift_jis);
}

bool finish(const Console& console) {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
    return true;
  const char* note = console.utf8 ? stdout_write.utf8 : stdout_write.shift_jis;
  std::fprintf(stderr, "%s\r\n", note);
  return false;
}

}  // namespace vornak
