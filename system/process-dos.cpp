// MS-DOS: the process as COMMAND.COM starts it. Its arguments are split in dos-start.cpp, with
// the start-up code itself.

#include <cstddef>
#include <cstdint>

#include "system/dos-calls.h"
#include "system/paths.h"
#include "system/process.h"

namespace vornak {

namespace {

char expanded[128];
char lang[32];

}  // namespace

bool slash_marks_options() {
  return true;
}

const char* expand_wildcard(const char* name) {
  // As the DOS C start-up code did: the first match of the last part, in the order of the
  // directory, behind the folder as the user typed it. Directories never match.
  const LastPart part = last_part(name, true);
  dos::FindData found{};
  if (!part.wildcard || !dos::find_first(name, 0, found))
    return name;
  std::size_t at = 0;
  for (; at < part.start && at + 1 < sizeof expanded; ++at)
    expanded[at] = name[at];
  for (const char* match = found.name; *match != '\0' && at + 1 < sizeof expanded; ++match)
    expanded[at++] = *match;
  expanded[at] = '\0';
  return expanded;
}

LocaleSettings locale_settings(bool /*error*/) {
  // LANG, as FreeDOS programs read it, is all DOS has: both streams take the code page's bytes.
  LocaleSettings settings;
  if (dos::environment("LANG", lang, sizeof lang))
    settings.lang = lang;
  return settings;
}

std::string_view error_text(int code) {
  switch (code) {
    case dos::file_not_found:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case dos::access_denied:
      return "access denied";
    case 0x0F:
      return "invalid drive";
    case 0x13:
      return "disk is write-protected";
    case 0x15:
      return "drive not ready";
    case dos::write_fault:
      return "write fault";
    case 0x1E:
      return "read fault";
    case 0x1F:
      return "general failure";
    case 0x20:
      return "sharing violation";
    case dos::disk_full:
      return "disk full";
    case dos::file_exists:
      return "file exists";
    default:
      return "DOS error";
  }
}

bool write_standard_output(std::string_view bytes) {
  return dos::write_stream(1, bytes.data(), bytes.size());
}

void write_standard_error(std::string_view bytes) {
  dos::write_stream(2, bytes.data(), bytes.size());
}

bool interrupted() {
  return vornak_break != 0;
}

void end_interrupted() {}

}  // namespace vornak
