// 64-bit Windows: wide names and handles throughout, nothing from the C runtime's stdio.
// The names the run passes are UTF-8, made here from the wide command line, so that any name
// the file system can hold reaches the file, whatever the code page.

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include "system/system.h"

namespace vornak {

namespace {

// The longest path Windows takes, in UTF-16 units, and as UTF-8.
constexpr int max_path = 32768;
char argument[3 * max_path];
wchar_t wide_name[max_path];

HANDLE handle_of(File file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

File file_of(HANDLE handle) {
  return File{reinterpret_cast<std::intptr_t>(handle)};
}

/// Opens the UTF-8 `name` by its wide name; INVALID_HANDLE_VALUE also when it does not fit or is no UTF-8.
HANDLE open_named(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide_name, max_path) <= 0)
    return INVALID_HANDLE_VALUE;
  return CreateFileW(wide_name, access, share, nullptr, disposition, flags, nullptr);
}

/// Moves the position of `handle` to `offset`, counted from the start of the file.
bool seek_to(HANDLE handle, std::uint64_t offset) {
  LARGE_INTEGER position = {};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) != 0;
}

/// The first argument with a wildcard in its last part replaced by the first name that
/// matches, as the MS-DOS start-up code did; left as it is when nothing matches.
void expand_wildcard(wchar_t* name, int room) {
  wchar_t* last_part = name;
  bool wildcard = false;
  for (wchar_t* at = name; *at != L'\0'; ++at) {
    if (*at == L'\\' || *at == L'/' || *at == L':') {
      last_part = at + 1;
      wildcard = false;
    } else if (*at == L'*' || *at == L'?') {
      wildcard = true;
    }
  }
  if (!wildcard)
    return;
  // The first match that is a file: a directory (".", or one whose name matches) is no list.
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(name, &found);
  if (search == INVALID_HANDLE_VALUE)
    return;
  bool file = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  while (!file && FindNextFileW(search, &found))
    file = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  FindClose(search);
  if (!file)
    return;
  const int kept = static_cast<int>(last_part - name);
  if (lstrlenW(found.cFileName) + kept < room)
    lstrcpyW(last_part, found.cFileName);
}

bool write_handle(HANDLE to, const char* bytes, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 1U << 30 ? 1U << 30 : static_cast<DWORD>(size);
    DWORD wrote = 0;
    if (!WriteFile(to, bytes, chunk, &wrote, nullptr) || wrote == 0)
      return false;
    bytes += wrote;
    size -= wrote;
  }
  return true;
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

/// Writes UTF-8 `bytes` to the console as UTF-16, so that it shows whatever the console's code page.
bool write_console(HANDLE console, std::string_view bytes) {
  static wchar_t wide[1024];
  while (!bytes.empty()) {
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

bool is_disk_file(HANDLE handle) {
  return GetFileType(handle) == FILE_TYPE_DISK;
}

/// The identity of an open file: its volume's serial number and its index on that volume.
struct FileId {
  unsigned long long volume = 0;
  unsigned char index[16] = {};
};

bool identify(HANDLE handle, FileId& identity) {
  // FileIdInfo needs no access right to the file, so it works on a handle opened for writing
  // only, such as a redirected standard output; systems before Windows 8 lack it.
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    identity.volume = id.VolumeSerialNumber;
    CopyMemory(identity.index, id.FileId.Identifier, sizeof identity.index);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info))
    return false;
  identity.volume = info.dwVolumeSerialNumber;
  CopyMemory(identity.index, &info.nFileIndexLow, sizeof info.nFileIndexLow);
  CopyMemory(identity.index + 4, &info.nFileIndexHigh, sizeof info.nFileIndexHigh);
  return true;
}

bool same_file(HANDLE a, HANDLE b) {
  FileId first;
  FileId second;
  return identify(a, first) && identify(b, second) && first.volume == second.volume &&
         RtlEqualMemory(first.index, second.index, sizeof first.index);
}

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

/// The new file of each output, and the final path of the file its name leads to.
wchar_t new_path[4][max_path];
wchar_t final_path[4][max_path];

/// Opens `name` for writing and for its attributes: shared every way, so that a second run can
/// open it and wait for the lock, and the file can be replaced meanwhile. Not for deleting:
/// ReplaceFileW opens the file it replaces without sharing deletion, and a waiting run's handle
/// that could delete it would make that fail.
HANDLE open_for_output(const char* name, DWORD disposition) {
  return open_named(name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    disposition, FILE_ATTRIBUTE_NORMAL);
}

/// Appends the hexadecimal digits of `value` at `to`; returns the end.
wchar_t* append_hex(wchar_t* to, unsigned long long value) {
  for (int shift = 60; shift >= 0; shift -= 4)
    *to++ = L"0123456789abcdef"[(value >> shift) & 0xF];
  *to = L'\0';
  return to;
}

}  // namespace

Arguments start_up(int /*argc*/, char** /*argv*/) {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  cleaned_up = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(note_stop, TRUE);
  // The narrow arguments hold only what the ANSI code page can: the wide ones hold every name.
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr)
    return {};
  Arguments result;
  if (count >= 2) {
    // The list is the first argument, or the second behind "--"; only its name is expanded.
    const bool marked = lstrcmpW(arguments[1], L"--") == 0;
    if (marked)
      result.first = "--";
    const int list = marked ? 2 : 1;
    if (list < count) {
      const bool fits = lstrlenW(arguments[list]) < max_path;
      if (fits)
        lstrcpyW(wide_name, arguments[list]);
      const char* taken = "";
      if (fits && (marked || lstrcmpW(wide_name, L"/?") != 0))
        expand_wildcard(wide_name, max_path);
      if (fits && WideCharToMultiByte(CP_UTF8, 0, wide_name, -1, argument, sizeof argument, nullptr, nullptr) > 0)
        taken = argument;
      (marked ? result.second : result.first) = taken;
    }
  }
  LocalFree(arguments);
  return result;
}

bool slash_asks_help() {
  return true;
}

bool messages_in_english() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_JAPANESE;
}

bool stream_in_utf8(bool error) {
  // A console takes them as wide characters, made from UTF-8; a file takes the console's code page.
  const HANDLE handle = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  return is_console(handle) || GetConsoleOutputCP() == CP_UTF8;
}

int last_error() {
  return static_cast<int>(GetLastError());
}

std::string_view error_text(int code) {
  static wchar_t wide[512];
  static char text[1536];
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

bool write_standard_output(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE)
    return false;
  if (is_console(out))
    return write_console(out, bytes);
  return write_handle(out, bytes.data(), bytes.size());
}

void write_standard_error(std::string_view bytes) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == nullptr || err == INVALID_HANDLE_VALUE)
    return;
  if (is_console(err))
    write_console(err, bytes);
  else
    write_handle(err, bytes.data(), bytes.size());
}

bool open_list(const char* name, File& list) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  const HANDLE opened = open_named(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (opened == INVALID_HANDLE_VALUE)
    return false;
  list = file_of(opened);
  return true;
}

bool wait_for_list(const char* /*name*/, File& /*list*/) {
  // A named pipe opens only once its server is there.
  return true;
}

bool is_standard_output(File list) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  return out != nullptr && out != INVALID_HANDLE_VALUE && is_disk_file(out) && same_file(handle_of(list), out);
}

long read_list(File list, char* bytes, std::size_t size) {
  DWORD got = 0;
  const DWORD chunk = size > 1U << 30 ? 1U << 30 : static_cast<DWORD>(size);
  if (ReadFile(handle_of(list), bytes, chunk, &got, nullptr))
    return static_cast<long>(got);
  // A pipe whose writer has gone is at its end.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

bool is_list(File list, const char* /*list_name*/, const char* name) {
  // Opened for its identity only: volume serial number and file index, as the system keeps them.
  const HANDLE named = open_named(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (named == INVALID_HANDLE_VALUE)
    return false;
  const bool same = same_file(handle_of(list), named);
  CloseHandle(named);
  return same;
}

bool open_output(const char* name, File& output, bool& created) {
  // Its attributes may be read, for its identity; its bytes are never read.
  HANDLE opened = INVALID_HANDLE_VALUE;
  for (;;) {
    created = false;
    opened = open_for_output(name, OPEN_EXISTING);
    if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND)
      break;
    created = true;
    opened = open_for_output(name, CREATE_NEW);
    if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (opened == INVALID_HANDLE_VALUE)
    return false;
  output = file_of(opened);
  return true;
}

bool same_regular_file(File a, File b) {
  return is_disk_file(handle_of(a)) && is_disk_file(handle_of(b)) && same_file(handle_of(a), handle_of(b));
}

File standard_output() {
  return file_of(GetStdHandle(STD_OUTPUT_HANDLE));
}

Lock lock_output(File output, bool wait) {
  if (!is_disk_file(handle_of(output)))
    return Lock::held;
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the run that holds the file.
  OVERLAPPED whole = {};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(handle_of(output), flags, 0, MAXDWORD, MAXDWORD, &whole))
    return Lock::held;
  if (stop_requested != 0)
    return Lock::interrupted;
  return !wait && GetLastError() == ERROR_LOCK_VIOLATION ? Lock::busy : Lock::unavailable;
}

void unlock_output(File output) {
  OVERLAPPED whole = {};
  UnlockFileEx(handle_of(output), 0, MAXDWORD, MAXDWORD, &whole);
}

Identity identity_of(File file) {
  FileId identity;
  if (!identify(handle_of(file), identity))
    return {};
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  CopyMemory(&low, identity.index, sizeof low);
  CopyMemory(&high, identity.index + 8, sizeof high);
  return {identity.volume, high, low};
}

bool names_file(const char* name, File output) {
  return is_list(output, name, name);
}

void remove_output(const char* name, File& output) {
  const bool ours = names_file(name, output);
  close_file(output);
  output.handle = -1;
  if (ours && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide_name, max_path) > 0)
    DeleteFileW(wide_name);
}

bool begin_replacement(std::size_t slot, const char* /*name*/, File output, Replacement& replacement) {
  replacement = {output, true};
  BY_HANDLE_FILE_INFORMATION info;
  // A device, a pipe or a file with other names would not be the same file after a replace.
  if (!is_disk_file(handle_of(output)) || !GetFileInformationByHandle(handle_of(output), &info) ||
      info.nNumberOfLinks != 1)
    return true;
  // Beside the file that a link finally leads to, so that the link stays a link.
  wchar_t* const final_name = final_path[slot];
  const DWORD length = GetFinalPathNameByHandleW(handle_of(output), final_name, max_path - 64, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= max_path - 64)
    return false;
  const wchar_t* base = final_name;
  for (const wchar_t* at = final_name; *at != L'\0'; ++at) {
    if (*at == L'\\')
      base = at + 1;
  }
  const auto folder = static_cast<std::size_t>(base - final_name);
  const int base_length = lstrlenW(base);
  if (base_length > 200)
    return false;
  LARGE_INTEGER now = {};
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    QueryPerformanceCounter(&now);
    CopyMemory(new_path[slot], final_name, folder * sizeof(wchar_t));
    wchar_t* to = new_path[slot] + folder;
    *to++ = L'~';
    CopyMemory(to, base, static_cast<std::size_t>(base_length) * sizeof(wchar_t));
    to += base_length;
    *to++ = L'.';
    to = append_hex(to, static_cast<unsigned long long>(now.QuadPart) ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ULL) ^ attempt);
    lstrcpyW(to, L".tmp");
    const HANDLE made = CreateFileW(new_path[slot], GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
      replacement = {file_of(made), false};
      return true;
    }
    if (GetLastError() == ERROR_ACCESS_DENIED)
      return true;
    if (GetLastError() != ERROR_FILE_EXISTS)
      return false;
  }
  return false;
}

bool finish_replacement(std::size_t slot, const char* /*name*/, File& /*output*/, Replacement& replacement) {
  const bool closed = close_file(replacement.file);
  replacement.file.handle = -1;
  if (!closed) {
    DeleteFileW(new_path[slot]);
    return false;
  }
  // ReplaceFileW keeps the old file's attributes, owner and security.
  if (ReplaceFileW(final_path[slot], new_path[slot], nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  const DWORD failed = GetLastError();
  // Wine's cannot while a waiting run holds the old file open. Every handle on it shares
  // deletion, so it can still be moved aside under a name of its own, the new file renamed into
  // its place (with the folder's defaults) and the old one deleted, which happens once the
  // waiting run lets go of it; on failure the old file goes back.
  static wchar_t aside[max_path];
  lstrcpyW(aside, new_path[slot]);
  lstrcatW(aside, L".old");
  if (MoveFileExW(final_path[slot], aside, 0)) {
    if (MoveFileExW(new_path[slot], final_path[slot], 0)) {
      DeleteFileW(aside);
      return true;
    }
    MoveFileExW(aside, final_path[slot], 0);
  }
  DeleteFileW(new_path[slot]);
  SetLastError(failed);
  return false;
}

void drop_replacement(std::size_t slot, Replacement& replacement) {
  close_file(replacement.file);
  replacement.file.handle = -1;
  DeleteFileW(new_path[slot]);
}

bool cut_output(File output, std::uint64_t length) {
  if (!is_disk_file(handle_of(output)))
    return true;
  return seek_to(handle_of(output), length) && SetEndOfFile(handle_of(output)) != 0;
}

bool write_output(File output, const char* bytes, std::size_t size) {
  return write_handle(handle_of(output), bytes, size);
}

bool rewind_output(File output) {
  return is_disk_file(handle_of(output)) && seek_to(handle_of(output), 0);
}

bool close_file(File file) {
  return CloseHandle(handle_of(file)) != 0;
}

bool interrupted() {
  return stop_requested != 0;
}

void end_interrupted() {
  SetEvent(cleaned_up);
}

}  // namespace vornak
