// 64-bit Windows: the files, by their wide names and through handles, nothing from the C
// runtime. Every call to the system goes through the failable wrappers of system/win32.h.

#include "system/win32.h"

namespace vornak {

namespace {

using win32::file_of;
using win32::handle_of;
using win32::max_path;

/// Shared every way: a second run can open a file and wait for its lock, and the file can be
/// replaced meanwhile.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// The attributes a new file takes over from the one it replaces; ReplaceFileW keeps them on
/// Windows, Wine's drops them.
constexpr DWORD kept_attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

wchar_t wide_name[max_path];

/// Opens the UTF-8 `name` by its wide name; INVALID_HANDLE_VALUE also when it does not fit or is no UTF-8.
HANDLE open_named(const char* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (!win32::to_wide(name, wide_name)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  return win32::CreateFileW(wide_name, access, share, disposition, flags);
}

/// Moves the position of `handle` to `offset`, counted from the start of the file.
bool seek_to(HANDLE handle, std::uint64_t offset) {
  LARGE_INTEGER position = {};
  position.QuadPart = static_cast<LONGLONG>(offset);
  return win32::SetFilePointerEx(handle, position, FILE_BEGIN) != 0;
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
  if (win32::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    identity.volume = id.VolumeSerialNumber;
    CopyMemory(identity.index, id.FileId.Identifier, sizeof identity.index);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!win32::GetFileInformationByHandle(handle, &info))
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

/// True when `name` opens as the same file as `handle`; opened for its identity only, so any
/// file or folder opens, whoever else holds it.
bool name_is(const char* name, HANDLE handle) {
  const HANDLE named = open_named(name, FILE_READ_ATTRIBUTES, share_all, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (named == INVALID_HANDLE_VALUE)
    return false;
  const bool same = same_file(handle, named);
  win32::CloseHandle(named);
  return same;
}

/// Opens `name` for writing and for its attributes. Not for deleting: ReplaceFileW opens the file
/// it replaces without sharing deletion, and a waiting run's handle that could delete it would
/// make that fail.
HANDLE open_for_output(const char* name, DWORD disposition) {
  return open_named(name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, share_all, disposition, FILE_ATTRIBUTE_NORMAL);
}

/// What a replacement needs of its output's names, from begin_replacement() until it is settled or dropped.
struct Record {
  bool used = false;
  bool aside = false;               ///< the old file stands at `backup_path`
  wchar_t final_path[max_path];     ///< the file the output's name finally leads to
  wchar_t new_path[max_path];       ///< the new file, beside it
  wchar_t backup_path[max_path];    ///< where the old file stands aside: the new file's name with ".old"
};

/// At most four replacements are live at once.
Record records[8];

Record* record_of(const Replacement& replacement) {
  if (replacement.record < 0 || replacement.record >= static_cast<int>(sizeof records / sizeof records[0]))
    return nullptr;
  Record& record = records[replacement.record];
  return record.used ? &record : nullptr;
}

void release(Replacement& replacement) {
  if (Record* record = record_of(replacement))
    record->used = false;
  replacement.record = -1;
}

/// Appends the hexadecimal digits of `value` at `to`; returns the end.
wchar_t* append_hex(wchar_t* to, unsigned long long value) {
  for (int shift = 60; shift >= 0; shift -= 4)
    *to++ = L"0123456789abcdef"[(value >> shift) & 0xF];
  *to = L'\0';
  return to;
}

/// Makes the new file `~BASE.<hex>.tmp` beside `record.final_path`, with `attributes`; ERROR_SUCCESS,
/// or why it could not be made.
DWORD make_new_file(Record& record, DWORD attributes, HANDLE& made) {
  const wchar_t* base = record.final_path;
  for (const wchar_t* at = record.final_path; *at != L'\0'; ++at) {
    if (*at == L'\\')
      base = at + 1;
  }
  const auto folder = static_cast<std::size_t>(base - record.final_path);
  const int base_length = lstrlenW(base);
  // Room for "~", ".", 16 digits, ".tmp" and the backup's ".old".
  if (base_length > 200 || folder + static_cast<std::size_t>(base_length) + 32 >= max_path)
    return ERROR_FILENAME_EXCED_RANGE;
  LARGE_INTEGER now = {};
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    QueryPerformanceCounter(&now);
    CopyMemory(record.new_path, record.final_path, folder * sizeof(wchar_t));
    wchar_t* to = record.new_path + folder;
    *to++ = L'~';
    CopyMemory(to, base, static_cast<std::size_t>(base_length) * sizeof(wchar_t));
    to += base_length;
    *to++ = L'.';
    to = append_hex(to, static_cast<unsigned long long>(now.QuadPart) ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ULL) ^ attempt);
    lstrcpyW(to, L".tmp");
    // Shared with nobody: no other program sees it half written.
    made = win32::CreateFileW(record.new_path, GENERIC_WRITE | DELETE, 0, CREATE_NEW, attributes);
    if (made != INVALID_HANDLE_VALUE) {
      lstrcpyW(record.backup_path, record.new_path);
      lstrcatW(record.backup_path, L".old");
      return ERROR_SUCCESS;
    }
    if (GetLastError() != ERROR_FILE_EXISTS)
      return GetLastError();
  }
  return ERROR_FILE_EXISTS;
}

/// True when ReplaceFileW failed at its own renames, or does not work on this file system, so
/// that the two renames alone may still succeed.
bool may_move_instead(DWORD failed) {
  switch (failed) {
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_PARAMETER:
      return true;
    default:
      return false;
  }
}

/// The renames of ReplaceFileW one after the other: the old file to the backup name, the new one
/// into its place (with the folder's defaults for owner and security); where the second fails
/// the old file goes back, and the second's reason stays.
bool move_in(const Record& record) {
  if (!win32::MoveFileExW(record.final_path, record.backup_path, 0))
    return false;
  if (win32::MoveFileExW(record.new_path, record.final_path, 0))
    return true;
  const DWORD failed = GetLastError();
  win32::MoveFileExW(record.backup_path, record.final_path, 0);
  SetLastError(failed);
  return false;
}

}  // namespace

int last_error() {
  return static_cast<int>(GetLastError());
}

bool open_list(const char* name, File& list) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a directory does not open.
  const HANDLE opened = open_named(name, GENERIC_READ, share_all, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (opened == INVALID_HANDLE_VALUE)
    return false;
  list = file_of(opened);
  return true;
}

bool wait_for_list(const char* /*name*/, File& /*list*/) {
  // A named pipe opens only once its server is there.
  return true;
}

long read_list(File list, char* bytes, std::size_t size) {
  DWORD got = 0;
  const DWORD chunk = size > 1U << 30 ? 1U << 30 : static_cast<DWORD>(size);
  if (win32::ReadFile(handle_of(list), bytes, chunk, &got))
    return static_cast<long>(got);
  // A pipe whose writer has gone is at its end.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

bool is_list(File list, const char* /*list_name*/, const char* name) {
  // Volume serial number and file index, as the system keeps them.
  return name_is(name, handle_of(list));
}

bool open_output(const char* name, File& output, bool& created) {
  // Opened as it is, or made where it is missing; the name can also be there and lead nowhere
  // (a dangling link), or be removed and made again between the two, so the rounds are counted.
  HANDLE opened = INVALID_HANDLE_VALUE;
  DWORD failed = ERROR_SUCCESS;
  for (int round = 0; round < 4 && failed == ERROR_SUCCESS && opened == INVALID_HANDLE_VALUE; ++round) {
    created = false;
    opened = open_for_output(name, OPEN_EXISTING);
    if (opened == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
      // ReplaceFileW moves the old file away and the new one in as two steps: another run in
      // between finds no file. Looked at once more a moment later, before one is made there,
      // which that run could then not put its new file over.
      Sleep(1);
      opened = open_for_output(name, OPEN_EXISTING);
    }
    if (opened != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND) {
      failed = GetLastError();
      break;
    }
    created = true;
    opened = open_for_output(name, CREATE_NEW);
    if (opened == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      failed = GetLastError();
  }
  if (opened == INVALID_HANDLE_VALUE) {
    // Round after round the name was there to make and missing to open: it leads nowhere.
    SetLastError(failed == ERROR_SUCCESS ? ERROR_CANT_RESOLVE_FILENAME : failed);
    created = false;
    return false;
  }
  // Windows refuses to open a read-only file for writing; Wine lets root open it. Its new bytes
  // could not take its place either (ReplaceFileW refuses it), so it is refused here, as Windows would.
  BY_HANDLE_FILE_INFORMATION info;
  if (is_disk_file(opened)) {
    if (!win32::GetFileInformationByHandle(opened, &info)) {
      // Held, not closed: a file that this call made goes with the run's other outputs, which
      // only an open handle lets it remove.
      output = file_of(opened);
      return false;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      win32::CloseHandle(opened);
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  output = file_of(opened);
  return true;
}

bool same_regular_file(File a, File b) {
  return is_disk_file(handle_of(a)) && is_disk_file(handle_of(b)) && same_file(handle_of(a), handle_of(b));
}

bool standard_stream_is(bool error, const char* name) {
  const HANDLE stream = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && is_disk_file(stream) && name_is(name, stream);
}

Lock lock_file(File output, bool wait) {
  if (!is_disk_file(handle_of(output)))
    return Lock::held;
  // Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the run that holds the file.
  OVERLAPPED whole = {};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (win32::LockFileEx(handle_of(output), flags, &whole))
    return Lock::held;
  if (interrupted())
    return Lock::interrupted;
  return !wait && GetLastError() == ERROR_LOCK_VIOLATION ? Lock::busy : Lock::unavailable;
}

void unlock_file(File output) {
  OVERLAPPED whole = {};
  win32::UnlockFileEx(handle_of(output), &whole);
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

bool names_file(const char* name, File file) {
  return name_is(name, handle_of(file));
}

void remove_created(const char* name, File& file) {
  const bool ours = names_file(name, file);
  close_file(file);
  if (ours && win32::to_wide(name, wide_name))
    win32::DeleteFileW(wide_name);
}

bool begin_replacement(const char* /*name*/, File output, Replacement& replacement) {
  replacement = {output, InPlace::no, -1, false};
  const HANDLE old = handle_of(output);
  // A device or a pipe has no new file; one with other names would not be the same file after
  // a replace.
  if (!is_disk_file(old)) {
    replacement.in_place = InPlace::not_regular;
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!win32::GetFileInformationByHandle(old, &info))
    return false;
  if (info.nNumberOfLinks != 1) {
    replacement.in_place = InPlace::other_names;
    return true;
  }
  int unused = 0;
  while (unused < static_cast<int>(sizeof records / sizeof records[0]) && records[unused].used)
    ++unused;
  if (unused == static_cast<int>(sizeof records / sizeof records[0])) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return false;
  }
  Record& record = records[unused];
  // Beside the file that a link finally leads to, so that the link stays a link.
  const DWORD length = win32::GetFinalPathNameByHandleW(old, record.final_path, max_path - 64, FILE_NAME_NORMALIZED);
  if (length == 0)
    return false;
  if (length >= max_path - 64) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  const DWORD attributes = info.dwFileAttributes & kept_attributes;
  HANDLE made = INVALID_HANDLE_VALUE;
  const DWORD failed = make_new_file(record, attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL, made);
  // A folder the run may write in but not make files in: the file is written where it stands.
  if (failed == ERROR_ACCESS_DENIED) {
    replacement.in_place = InPlace::folder;
    return true;
  }
  if (failed != ERROR_SUCCESS) {
    SetLastError(failed);
    return false;
  }
  record.used = true;
  record.aside = false;
  replacement = {file_of(made), InPlace::no, unused, false};
  return true;
}

bool can_put_in_place(const char* /*name*/, const Replacement& replacement) {
  const Record* record = record_of(replacement);
  if (replacement.in_place != InPlace::no || record == nullptr)
    return true;
  // The rename asks for deletion; a program that holds the old file without sharing it would
  // make it fail halfway through the outputs, so it is asked now, before any name changes.
  const HANDLE probe = win32::CreateFileW(record->final_path, DELETE, share_all, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (probe == INVALID_HANDLE_VALUE)
    return false;
  // Opened for the question only: its close says nothing of the file.
  win32::CloseHandle(probe);
  return true;
}

bool put_in_place(const char* /*name*/, File& /*output*/, Replacement& replacement) {
  Record* record = record_of(replacement);
  if (replacement.in_place != InPlace::no || record == nullptr)
    return true;
  if (replacement.file.is_open() && !close_file(replacement.file))
    return false;
  // With a backup name of its own the old file stands aside until settle(); without one
  // ReplaceFileW would delete it, and Wine's leaves a file of its own (rf*.tmp) when it fails.
  // ReplaceFileW keeps the old file's owner and security on Windows.
  if (!win32::ReplaceFileW(record->final_path, record->new_path, record->backup_path, REPLACEFILE_IGNORE_MERGE_ERRORS)) {
    const DWORD failed = GetLastError();
    if (failed == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      // The old file is at the backup name already. Wine's ReplaceFileW moves it there and the
      // new file into its place in two steps, and a run that starts between them creates the
      // empty name to hold its lock: the new file goes over that (the other run finds its
      // name moved and opens it again), and where it cannot, the old file comes back.
      if (!win32::MoveFileExW(record->new_path, record->final_path, MOVEFILE_REPLACE_EXISTING)) {
        const DWORD unmoved = GetLastError();
        win32::MoveFileExW(record->backup_path, record->final_path, MOVEFILE_REPLACE_EXISTING);
        SetLastError(unmoved);
        return false;
      }
    } else if (!may_move_instead(failed)) {
      SetLastError(failed);
      return false;
    } else if (!move_in(*record)) {
      return false;
    }
  }
  // `output` stays open and locked: a waiting run takes the lock only once the run is over, and
  // then finds the new file at the name.
  record->aside = true;
  replacement.placed = true;
  return true;
}

bool put_back(const char* /*name*/, Replacement& replacement) {
  Record* record = record_of(replacement);
  if (!replacement.placed || record == nullptr)
    return true;
  // Over the new file, which goes with the move.
  const bool back = record->aside && win32::MoveFileExW(record->backup_path, record->final_path, MOVEFILE_REPLACE_EXISTING);
  if (back) {
    record->aside = false;
    replacement.placed = false;
    release(replacement);
  }
  return back;
}

void settle(Replacement& replacement) {
  // Where another program still holds the old file, it goes once that one lets go.
  if (Record* record = record_of(replacement); record != nullptr && record->aside)
    win32::DeleteFileW(record->backup_path);
  release(replacement);
}

void drop_replacement(Replacement& replacement) {
  Record* record = record_of(replacement);
  if (replacement.in_place != InPlace::no || record == nullptr)
    return;
  if (replacement.file.is_open())
    close_file(replacement.file);
  if (!replacement.placed)
    win32::DeleteFileW(record->new_path);
  release(replacement);
}

bool cut_file(File output, std::uint64_t length) {
  if (!is_disk_file(handle_of(output)))
    return true;
  return seek_to(handle_of(output), length) && win32::SetEndOfFile(handle_of(output)) != 0;
}

bool write_file(File output, const char* bytes, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 1U << 30 ? 1U << 30 : static_cast<DWORD>(size);
    DWORD wrote = 0;
    if (!win32::WriteFile(handle_of(output), bytes, chunk, &wrote) || wrote == 0)
      return false;
    bytes += wrote;
    size -= wrote;
  }
  return true;
}

bool rewind_file(File output) {
  return is_disk_file(handle_of(output)) && seek_to(handle_of(output), 0);
}

bool close_file(File& file) {
  if (!file.is_open())
    return true;
  const bool closed = win32::CloseHandle(handle_of(file)) != 0;
  file.handle = -1;
  return closed;
}

}  // namespace vornak
