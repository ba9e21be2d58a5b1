#pragma once

// The process as the operating system starts it: its arguments, its standard streams, the
// user's settings and a request to stop. One implementation per platform: posix/process.cpp,
// windows/process.cpp (with windows/console.cpp), dos/process.cpp and the files it builds on.

#include <cstddef>
#include <string_view>

namespace vornak {

/// The arguments after the program's name, as the platform's start-up code splits the command line.
struct Arguments {
  std::size_t count = 0;
  const char* const* values = nullptr;
};

/// Readies the process and returns its arguments: a closed standard descriptor noted (a closed
/// standard input is no list) and held so that no file takes its place, broken pipes and size
/// limits as failed writes, a request to stop noted.
Arguments start_up(int argc, char** argv);

/// True where a slash marks an option ("/?"), as on Windows and MS-DOS.
bool slash_marks_options();

/// `name` with a wildcard in its last part replaced by the first match, as the DOS C start-up
/// code did; `name` itself where the shell expands them or nothing matches. Valid until the next call.
const char* expand_wildcard(const char* name);

/// The settings that name the user's language and character set, as the platform keeps them; nullptr where one is not set.
struct LocaleSettings {
  const char* all = nullptr;       ///< overrides the others where set (LC_ALL)
  const char* messages = nullptr;  ///< the language of messages (LC_MESSAGES; on Windows the interface language's ISO 639 name)
  const char* ctype = nullptr;     ///< the character set (LC_CTYPE; on Windows ".UTF-8" or ".932" for the stream)
  const char* lang = nullptr;      ///< the fallback for both (LANG; on MS-DOS the only one)
};

/// The settings that govern standard output (`error` false) or standard error.
LocaleSettings locale_settings(bool error);

/// The codeset that the C library gives its locale `name` ("EUC-JP", "UTF-8", "ANSI_X3.4-1968"), valid until the next call; nullptr where it has no such locale.
// Linux alone asks (asks_locale_codeset): the other editions never call it, nor define it.
const char* locale_codeset(const char* name);

/// The system's own text for the failure code `code`, in the user's language where the system has it and in the encoding of standard error, without a line end.
std::string_view error_text(int code);

/// Writes all of `bytes` to standard output (a Windows console gets them as wide characters); false when they did not all arrive.
bool write_standard_output(std::string_view bytes);

/// Writes `bytes` to standard error, as well as it can.
void write_standard_error(std::string_view bytes);

/// True once the user has asked the run to stop (Ctrl-C, a signal to end, a closed console, Ctrl-Break).
bool interrupted();

/// Has the whole pages among the `size` bytes at `start` made ready for writing at once, where the system can; otherwise each comes at its first write.
// One request in place of a page fault for each page. MS-DOS, whose buffers are on its stack
// (buffers_in_static_storage), never calls it, nor defines it.
void take_pages(void* start, std::size_t size);

/// Ends an interrupted run the platform's way once it has cleaned up: on Linux it dies by the
/// signal; elsewhere it returns and the run exits with 1.
void end_interrupted();

}  // namespace vornak
