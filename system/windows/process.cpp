// 64-bit Windows: the arguments as UTF-8 made from the wide command line, so that any name the
// file system can hold reaches the file whatever the code page; the user's interface language;
// the system's error texts; Ctrl-C and the console's other events.

#include "system/windows/win32.h"

#include <shellapi.h>

#include "system/paths.h"

namespace vornak {

namespace {

using win32::max_path;

/// The arguments after the program's name, as UTF-8, one after another.
char argument_bytes[3 * max_path];
/// Where each argument starts in argument_bytes; a command line of max_path units holds fewer.
const char* argument_values[max_path / 2];

volatile LONG stop_requested = 0;
HANDLE main_thread = nullptr;
HANDLE cleaned_up = nullptr;

BOOL WINAPI note_stop(DWORD event) {
  InterlockedExchange(&stop_requested, 1);
  // A wait for the list or a lock ends at once.
  if (main_thread != nullptr)
    CancelSynchronousIo(main_thread);
  // After a close, logoff or shutdown event returns, the system ends the process: the run gets
  // a few seconds to remove its new files first.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    if (cleaned_up != nullptr)
      WaitForSingleObject(cleaned_up, 4000);
  }
  return TRUE;
}

/// True when the stream takes UTF-8: a console, which gets it as wide characters, or a file
/// written for a console whose code page is UTF-8. Anything else gets code page 932.
bool stream_in_utf8(bool error) {
  const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  return win32::is_console(handle) || GetConsoleOutputCP() == CP_UTF8;
}

}  // namespace

Arguments start_up(int /*argc*/, char** /*argv*/) {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  cleaned_up = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(note_stop, TRUE);
  // The narrow arguments hold only what the ANSI code page can: the wide ones hold every name.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr)
    return {};
  std::size_t taken = 0;
  int used = 0;
  constexpr int room = sizeof argument_bytes;
  for (int at = 1; at < count && taken < sizeof argument_values / sizeof argument_values[0]; ++at) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide[at], -1, argument_bytes + used, room - used, nullptr, nullptr);
    // A command line holds at most max_path units, and each takes at most three bytes.
    if (length <= 0)
      break;
    argument_values[taken++] = argument_bytes + used;
    used += length;
  }
  LocalFree(wide);
  return {taken, argument_values};
}

bool slash_marks_options() {
  return true;
}

const char* expand_wildcard(const char* name) {
  static wchar_t pattern[max_path];
  static char expanded[3 * max_path];
  if (!win32::to_wide(name, pattern))
    return name;
  const LastPart part = last_part(pattern, false);
  if (!part.wildcard)
    return name;
  // The first match that is a file: a directory (".", or one whose name matches) is no list.
  WIN32_FIND_DATAW found;
  const HANDLE search = win32::FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE)
    return name;
  bool file = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  while (!file && win32::FindNextFileW(search, &found))
    file = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  FindClose(search);
  if (!file || lstrlenW(found.cFileName) + static_cast<int>(part.start) >= max_path)
    return name;
  lstrcpyW(pattern + part.start, found.cFileName);
  if (WideCharToMultiByte(CP_UTF8, 0, pattern, -1, expanded, sizeof expanded, nullptr, nullptr) <= 0)
    return name;
  return expanded;
}

LocaleSettings locale_settings(bool error) {
  // Windows has no locale variables: the language is the interface's, the character set the stream's.
  static char language[16];
  wchar_t wide[16];
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  LocaleSettings settings;
  if (GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, wide, 16) > 0 &&
      WideCharToMultiByte(CP_UTF8, 0, wide, -1, language, sizeof language, nullptr, nullptr) > 0)
    settings.messages = language;
  settings.ctype = stream_in_utf8(error) ? ".UTF-8" : ".932";
  return settings;
}

std::string_view error_text(int code) {
  static wchar_t wide[512];
  static char text[1536];
  // Language 0: the user's language where the system has the text, else the system's.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), 0, wide, 512, nullptr);
  // In the encoding of standard error, where the line goes: UTF-8 or, as the messages, code page 932.
  const UINT code_page = stream_in_utf8(true) ? CP_UTF8 : 932;
  int bytes = length > 0 ? WideCharToMultiByte(code_page, 0, wide, static_cast<int>(length), text, sizeof text, nullptr, nullptr) : 0;
  if (bytes <= 0)
    return "unknown error";
  // The system's texts end in a line end, and mostly in a point.
  while (bytes > 0 && (text[bytes - 1] == '\r' || text[bytes - 1] == '\n' || text[bytes - 1] == ' ' || text[bytes - 1] == '.'))
    --bytes;
  return {text, static_cast<std::size_t>(bytes)};
}

#ifdef VORNAK_FAULTS
bool fault_setting(const char* name, char* value, std::size_t size) {
  const DWORD length = GetEnvironmentVariableA(name, value, static_cast<DWORD>(size));
  return length > 0 && length < size;
}

void set_fault_error() {
  SetLastError(ERROR_WRITE_FAULT);
}

void stop_for_test() {
  // No test cuts the power under a Windows run: the run goes on.
}
#endif

void take_pages(void* /*start*/, std::size_t /*size*/) {
  // Windows has no request that makes a process's own zeroed pages at once: each comes at its first write.
}

bool interrupted() {
  return stop_requested != 0;
}

void end_interrupted() {
  SetEvent(cleaned_up);
}

}  // namespace vornak
