// 64-bit Windows: the primitives under the replacement of an output, each one call to the
// system by whole wide paths. The new file is "~NAME.<hex>.tmp" beside the file the output's name
// finally leads to, the old file's aside name that with ".old".

#include "system/windows/primitives.h"
#include "system/windows/win32.h"

namespace vornak {

namespace primitive {

namespace {

using win32::max_path;

/// The attributes a new file takes over from the one it replaces; ReplaceFileW keeps them on
/// Windows, Wine's drops them.
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

/// Shared every way: the question is asked of a file whoever else holds it.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// Room a name needs beyond the final path: "~", ".", 16 digits, ".tmp", ".old" and an aside number.
constexpr int name_room = 64;

/// Appends the hexadecimal digits of `value` at `to`; returns the end.
wchar_t* append_hex(wchar_t* to, unsigned long long value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    *to++ = L"0123456789abcdef"[(value >> shift) & 0xF];
  *to = L'\0';
  return to;
}

/// The path that `role` stands for, with `number` as the role's own number, built in one of
/// three buffers, so that a call may take two.
const wchar_t* path_of(const Replacement& replacement, Role role, NameNumber number) {
  static wchar_t paths[3][max_path];
  const wchar_t* final_path = replacement.target.path;
  if (role == Role::output)
    return final_path;
  const wchar_t* base = final_path;
  for (const wchar_t* at = final_path; *at != L'\0'; ++at) {
    if (*at == L'\\')
      base = at + 1;
  }
  wchar_t* const path = paths[static_cast<int>(role)];
  const auto folder = static_cast<std::size_t>(base - final_path);
  CopyMemory(path, final_path, folder * sizeof(wchar_t));
  wchar_t* to = path + folder;
  *to++ = L'~';
  lstrcpyW(to, base);
  to += lstrlenW(base);
  *to++ = L'.';
  // The aside name is the new file's with a suffix: it keeps the new file's number.
  to = append_hex(to, role == Role::fresh ? number : replacement.fresh_number, 16);
  lstrcpyW(to, role == Role::aside ? L".tmp.old" : L".tmp");
  if (role == Role::aside && number > 0)
    append_hex(to + 8, number, 4);
  return path;
}

/// The path that `role` stands for, with the number the replacement has for the role now.
const wchar_t* path_of(const Replacement& replacement, Role role) {
  return path_of(replacement, role, role == Role::aside ? replacement.aside_number : replacement.fresh_number);
}

/// The place of `name` in the current folder, where nothing bears it; false when it cannot be told.
bool free_target(const char* name, Target& target) {
  static wchar_t wide[max_path];
  const HANDLE folder = win32::CreateFileW(L".", FILE_READ_ATTRIBUTES, share_all, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (folder == INVALID_HANDLE_VALUE)
    return false;
  DWORD length = win32::GetFinalPathNameByHandleW(folder, target.path, max_path - name_room, FILE_NAME_NORMALIZED);
  win32::CloseHandle(folder);
  if (length == 0)
    return false;
  if (!win32::to_wide(name, wide)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (length + 1 + static_cast<DWORD>(lstrlenW(wide)) >= max_path - name_room) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // A drive's root ends in its separator already.
  if (target.path[length - 1] != L'\\')
    target.path[length++] = L'\\';
  lstrcpyW(target.path + length, wide);
  return true;
}

}  // namespace

bool examine(const char* name, File output, Target& target, InPlace& why) {
  if (!output.is_open()) {
    why = InPlace::no;
    return free_target(name, target);
  }
  const HANDLE old = win32::handle_of(output);
  // A device or a pipe has no new file; one with other names would not be the same file after
  // a replace.
  why = InPlace::not_regular;
  if (GetFileType(old) != FILE_TYPE_DISK)
    return true;
  BY_HANDLE_FILE_INFORMATION info;
  if (!win32::GetFileInformationByHandle(old, &info))
    return false;
  why = InPlace::other_names;
  if (info.nNumberOfLinks != 1)
    return true;
  // Beside the file that a link finally leads to, so that the link stays a link.
  const DWORD length = win32::GetFinalPathNameByHandleW(old, target.path, max_path - name_room, FILE_NAME_NORMALIZED);
  if (length == 0)
    return false;
  if (length >= max_path - name_room) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  target.attributes = info.dwFileAttributes & kept_attributes;
  target.old = identity_of(output);
  why = InPlace::no;
  return true;
}

NameNumber number(Role role, unsigned attempt) {
  if (role == Role::aside)
    return attempt;
  LARGE_INTEGER now = {};
  QueryPerformanceCounter(&now);
  return static_cast<unsigned long long>(now.QuadPart) ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ULL) ^ attempt;
}

Result make(const Replacement& replacement, Role role, File /*output*/, File& made) {
  // The name reserved for the old file is a plain file until the old one takes it.
  const DWORD kept = role == Role::fresh ? replacement.target.attributes : 0;
  const DWORD attributes = kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
  // Shared with nobody: no other program sees it half written.
  const HANDLE file = win32::CreateFileW(path_of(replacement, role), GENERIC_WRITE | DELETE, 0, CREATE_NEW, attributes);
  if (file != INVALID_HANDLE_VALUE) {
    made = win32::file_of(file);
    return Result::done;
  }
  // A folder the run may write in but not make files in: the file is written where it stands.
  const DWORD failed = GetLastError();
  return failed == ERROR_FILE_EXISTS ? Result::taken : failed == ERROR_ACCESS_DENIED ? Result::refused : Result::failed;
}

bool can_move(const Replacement& replacement) {
  // The rename asks for deletion; a program that holds the old file without sharing it would
  // make it fail halfway through the outputs, so it is asked now, before any name changes.
  const HANDLE probe = win32::CreateFileW(path_of(replacement, Role::output), DELETE, share_all, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (probe == INVALID_HANDLE_VALUE)
    return false;
  // Opened for the question only: its close says nothing of the file.
  win32::CloseHandle(probe);
  return true;
}

namespace {

/// True when ReplaceFileW failed at its own renames, or does not work on this file system, so
/// that the two renames alone may still succeed.
bool may_move_instead(DWORD failed) {
  switch (failed) {
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_PARAMETER:
      return true;
    default:
      return false;
  }
}

}  // namespace

Result replace(const Replacement& replacement) {
  // With a backup name of its own the old file stands aside until it is settled; without one
  // ReplaceFileW would delete it, and Wine's leaves a file of its own (rf*.tmp) when it fails.
  // ReplaceFileW keeps the old file's owner and security on Windows.
  if (win32::ReplaceFileW(path_of(replacement, Role::output), path_of(replacement, Role::fresh), path_of(replacement, Role::aside),
                          REPLACEFILE_IGNORE_MERGE_ERRORS))
    return Result::done;
  const DWORD failed = GetLastError();
  // Wine's ReplaceFileW moves the old file aside and the new one in as two steps; where another
  // program put a file at the name between them, the new file goes over it.
  if (failed == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
    return Result::half;
  return may_move_instead(failed) ? Result::unsupported : Result::failed;
}

namespace {

Result moved(bool done) {
  if (done)
    return Result::done;
  const DWORD failed = GetLastError();
  return failed == ERROR_ALREADY_EXISTS || failed == ERROR_FILE_EXISTS ? Result::taken : Result::failed;
}

}  // namespace

// Every move returns once it is on the disk: the folder's names are flushed by nothing else.
Result rename(const Replacement& replacement, Role from, Role to) {
  return moved(win32::MoveFileExW(path_of(replacement, from), path_of(replacement, to),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

Result rename_new(const Replacement& replacement, Role from, Role to) {
  // Renamed rather than replaced, the new file gets the security that its folder gives new files.
  return moved(win32::MoveFileExW(path_of(replacement, from), path_of(replacement, to), MOVEFILE_WRITE_THROUGH));
}

Result remove(const Replacement& replacement, Role role) {
  // Where another program still holds the old file, it goes once that one lets go.
  return win32::DeleteFileW(path_of(replacement, role)) ? Result::done : Result::failed;
}

bool is_old(const Replacement& replacement, Role role) {
  // Opened for its identity only, so any file opens, whoever else holds it.
  const HANDLE named = win32::CreateFileW(path_of(replacement, role), FILE_READ_ATTRIBUTES, share_all, OPEN_EXISTING,
                                          FILE_FLAG_BACKUP_SEMANTICS);
  if (named == INVALID_HANDLE_VALUE)
    return false;
  const bool same = identity_of(win32::file_of(named)) == replacement.target.old;
  win32::CloseHandle(named);
  if (!same)
    SetLastError(ERROR_FILE_INVALID);
  return same;
}

const char* shown(const Replacement& replacement, Role role, NameNumber number) {
  static char path[3 * max_path];
  const wchar_t* wide = path_of(replacement, role, number);
  // GetFinalPathNameByHandleW's "\\?\" is for programs, not for people.
  if (wide[0] == L'\\' && wide[1] == L'\\' && wide[2] == L'?' && wide[3] == L'\\')
    wide += 4;
  if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, path, sizeof path, nullptr, nullptr) <= 0)
    return "?";
  return path;
}

void set_error(int code) {
  SetLastError(static_cast<DWORD>(code));
}

bool flush(File file) {
  const HANDLE handle = win32::handle_of(file);
  // A device, a console or a pipe keeps no bytes, and each refuses the flush its own way (NUL
  // with ERROR_ACCESS_DENIED, a console with ERROR_INVALID_HANDLE, a pipe of the host with
  // ERROR_INVALID_PARAMETER): it is not asked.
  if (GetFileType(handle) != FILE_TYPE_DISK)
    return true;
  // The data and the size, out of the cache and the disk's own; a file system that keeps nothing
  // to flush answers ERROR_INVALID_FUNCTION.
  return win32::FlushFileBuffers(handle) || GetLastError() == ERROR_INVALID_FUNCTION;
}

}  // namespace primitive

}  // namespace vornak
