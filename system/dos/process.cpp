// MS-DOS: the process as COMMAND.COM starts it: its command line split as the DOS C start-up
// code split it, its settings, its standard streams and Ctrl-Break.

#include <cstddef>
#include <cstdint>

#include "system/dos/calls.h"
#include "system/dos/files.h"
#include "system/files.h"
#include "system/paths.h"
#include "system/process.h"

namespace vornak {

namespace {

char expanded[128];
char lang[32];

// The command tail holds at most 127 bytes: every argument with its NUL fits in 128. Arguments
// past the 32nd are never used, and the segment is short of room.
char words[128];
const char* values[32];

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

Arguments start_up(int /*argc*/, char** /*argv*/) {
  dos::catch_break();
  // The command tail lies in the PSP at 81h, its length at 80h: blanks separate arguments and
  // double quotes group blanks into one, the quotes themselves left out, as the DOS C start-up
  // code split it. A CR ends it.
  const auto* tail = reinterpret_cast<const char*>(0x81);
  const std::size_t length = *reinterpret_cast<const unsigned char*>(0x80);
  std::size_t count = 0;
  std::size_t used = 0;
  for (std::size_t at = 0; count < sizeof values / sizeof values[0];) {
    while (at < length && is_blank(tail[at]))
      ++at;
    if (at >= length || tail[at] == '\r')
      break;
    values[count++] = words + used;
    bool quoted = false;
    for (; at < length && tail[at] != '\r' && (quoted || !is_blank(tail[at])); ++at) {
      if (tail[at] == '"') {
        quoted = !quoted;
      } else if (used + 1 < sizeof words) {
        words[used++] = tail[at];
      }
    }
    words[used] = '\0';
    if (used + 1 < sizeof words)
      ++used;
  }
  return {count, values};
}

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
    case dos::name_held:
      return "a volume label or a directory bears this name";
    case dos::label_unseen:
      return "cannot tell whether a volume label bears this name";
    case dos::path_too_long:
      return "the path is too long for DOS";
    default:
      return "DOS error";
  }
}

// Outside the seam: a test of a failed call must still read what the run said. A stream into a
// file on a disk is guarded as the outputs are: DOSBox's FAT driver would give it a cluster that
// another file holds when none is free.
bool write_standard_output(std::string_view bytes) {
  dos::watch_stream(1);
  return write_all(File{1}, bytes.data(), bytes.size(), nullptr);
}

void write_standard_error(std::string_view bytes) {
  dos::watch_stream(2);
  write_all(File{2}, bytes.data(), bytes.size(), nullptr);
#ifdef VORNAK_FAULTS
  dos::log_standard_error(bytes.data(), bytes.size());
#endif
}

bool interrupted() {
  return vornak_break != 0;
}

void end_interrupted() {}

}  // namespace vornak
