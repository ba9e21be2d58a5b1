// 64-bit Windows: the files, by their wide names and through handles, nothing from the C
// runtime. Every call to the system goes through the failable wrappers of system/windows/win32.h.

#include "system/windows/win32.h"

namespace vornak {

namespace {

using win32::file_of;
using win32::handle_of;
using win32::max_path;

/// Shared every way: a second run can open a file and wait for its lock, and the file can be
/// replaced meanwhile.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// The longest name of 8.3 form, as the outputs' names are: 8 characters, a point and 3.
constexpr DWORD short_name_length = 12;

wchar_t wide_name[max_path];

/// The byte that wait_for_list() read from a FIFO of the host to learn that its writer had come,
/// for the list's first read.
struct FirstByte {
  HANDLE list = nullptr;  ///< the list it was read from, until it is given back
  char byte = 0;
};
FirstByte first_byte;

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
  return win32::SetFilePointerEx(handle, position, FILE_BEGIN);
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

/// Keeps `opened` as the output, refused where it is read-only.
bool held_output(HANDLE opened, File& output) {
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

bool open_standard_input(File& list) {
  // Read through its handle, as a named list is: no text mode turns CR LF or Ctrl-Z into anything else.
  const HANDLE input = win32::GetStdHandle(STD_INPUT_HANDLE);
  if (input == INVALID_HANDLE_VALUE)
    return false;
  if (input == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  list = file_of(input);
  return true;
}

bool change_folder(const char* name) {
  if (!win32::to_wide(name, wide_name)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // The outputs are opened by their names alone, which Windows makes whole paths of MAX_PATH
  // units at most (Wine takes a longer current folder, then fails its first question about a
  // file there): the folder must leave room for a separator and a name of 8.3 form. An empty
  // name has no full path, and Wine no reason for that: SetCurrentDirectoryW gives one.
  if (wide_name[0] != L'\0') {
    static wchar_t full[max_path];
    const DWORD length = win32::GetFullPathNameW(wide_name, max_path, full);
    if (length == 0)
      return false;
    if (length >= max_path || length + 1 + short_name_length >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return false;
    }
  }
  return win32::SetCurrentDirectoryW(wide_name);
}

bool give_folder_back() {
  // The current folder is the process's own and ends with it: there is nothing to give back.
  return true;
}

bool wait_for_list(File list) {
  const HANDLE handle = handle_of(list);
  if (GetFileType(handle) != FILE_TYPE_PIPE)
    return true;
  // A named pipe of Windows opens only once its server is there.
  DWORD available = 0;
  if (win32::PeekNamedPipe(handle, &available))
    return true;
  // A FIFO of the host, as Wine opens it: no pipe call takes it, and it reads as at its end until
  // a writer opens it, then waits for its bytes. The first byte is what tells that the writer has
  // come; read_list() gives it back. A writer that went without writing cannot be told from none
  // yet: the run waits on for one that writes.
  if (GetLastError() != ERROR_NOT_SUPPORTED && GetLastError() != ERROR_INVALID_FUNCTION)
    return false;
  for (;;) {
    DWORD got = 0;
    if (!win32::ReadFile(handle, &first_byte.byte, 1, &got))
      return false;
    if (got == 1) {
      first_byte.list = handle;
      return true;
    }
    if (interrupted())
      return false;
    // In short steps, as for a lock: nothing in Windows waits for a FIFO's writer.
    Sleep(50);
  }
}

long read_list(File list, char* bytes, std::size_t size) {
  if (first_byte.list == handle_of(list) && size > 0) {
    first_byte.list = nullptr;
    bytes[0] = first_byte.byte;
    return 1;
  }
  DWORD got = 0;
  const DWORD chunk = size > 1U << 30 ? 1U << 30 : static_cast<DWORD>(size);
  if (win32::ReadFile(handle_of(list), bytes, chunk, &got))
    return static_cast<long>(got);
  // A pipe whose writer has gone is at its end.
  return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}

bool is_list(File list, const char* name) {
  // Volume serial number and file index, as the system keeps them.
  return name_is(name, handle_of(list));
}

bool open_output(const char* name, File& output) {
  // A name that is missing and then there again is another run's doing; a few rounds settle it.
  // One that stays there to find and missing to open is a link that leads nowhere.
  for (int round = 0; round < 8; ++round) {
    const HANDLE opened = open_for_output(name, OPEN_EXISTING);
    if (opened != INVALID_HANDLE_VALUE)
      return held_output(opened, output);
    if (GetLastError() != ERROR_FILE_NOT_FOUND)
      return false;
    if (name_is_free(name))
      return true;
    if (GetLastError() != ERROR_CANT_RESOLVE_FILENAME)
      return false;
  }
  return false;
}

bool create_output(const char* name, File& output) {
  const HANDLE opened = open_for_output(name, CREATE_NEW);
  return opened != INVALID_HANDLE_VALUE && held_output(opened, output);
}

bool name_is_free(const char* name) {
  if (!win32::to_wide(name, wide_name)) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  // Asked of the folder's entries: Wine follows a host's link that leads nowhere when a file is
  // asked for, and finds nothing; the folder lists it.
  WIN32_FIND_DATAW found;
  const HANDLE search = win32::FindFirstFileW(wide_name, &found);
  if (search == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  FindClose(search);
  SetLastError(ERROR_CANT_RESOLVE_FILENAME);
  return false;
}

bool same_regular_file(File a, File b) {
  return is_disk_file(handle_of(a)) && is_disk_file(handle_of(b)) && same_file(handle_of(a), handle_of(b));
}

bool standard_stream_is(bool error, const char* name) {
  const HANDLE stream = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && is_disk_file(stream) && name_is(name, stream);
}

bool standard_stream_is_list(bool error, File list) {
  const HANDLE stream = GetStdHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && is_disk_file(stream) &&
         is_disk_file(handle_of(list)) && same_file(stream, handle_of(list));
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

Lock lock_folder(File& folder, bool wait) {
  // A mutex named after the folder: Windows has no lock on a folder, and no file may stand at an
  // output's name only to be locked.
  if (!folder.is_open()) {
    FileId id;
    const HANDLE current = win32::CreateFileW(L".", FILE_READ_ATTRIBUTES, share_all, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (current == INVALID_HANDLE_VALUE)
      return Lock::unavailable;
    const bool known = identify(current, id);
    win32::CloseHandle(current);
    if (!known)
      return Lock::unavailable;
    // Global: runs in other sessions share the folder too.
    wchar_t name[64 + 2 * sizeof id.index] = L"Global\\vornak.";
    wchar_t* at = name + lstrlenW(name);
    for (int shift = 60; shift >= 0; shift -= 4)
      *at++ = L"0123456789abcdef"[(id.volume >> shift) & 0xF];
    *at++ = L'.';
    for (const unsigned char byte : id.index) {
      *at++ = L"0123456789abcdef"[byte >> 4];
      *at++ = L"0123456789abcdef"[byte & 0xF];
    }
    *at = L'\0';
    const HANDLE mutex = win32::CreateMutexW(name);
    if (mutex == nullptr)
      return Lock::unavailable;
    folder = file_of(mutex);
  }
  // Waited for in short steps: Ctrl-C cancels no wait for a mutex.
  for (;;) {
    const DWORD waited = WaitForSingleObject(handle_of(folder), wait ? 50 : 0);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
      return Lock::held;
    if (waited != WAIT_TIMEOUT)
      return Lock::unavailable;
    if (interrupted())
      return Lock::interrupted;
    if (!wait)
      return Lock::busy;
  }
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

bool cut_file(File output, std::uint64_t length) {
  if (!is_disk_file(handle_of(output)))
    return true;
  return seek_to(handle_of(output), length) && win32::SetEndOfFile(handle_of(output));
}

std::size_t write_some(File to, const char* bytes, std::size_t size, const char* call) {
  const DWORD chunk = size > 1U << 30 ? 1U << 30 : static_cast<DWORD>(size);
  DWORD wrote = 0;
  if ((call != nullptr && win32::fault(call)) || ::WriteFile(handle_of(to), bytes, chunk, &wrote, nullptr) == 0)
    return 0;
  return wrote;
}

bool rewind_file(File output) {
  return is_disk_file(handle_of(output)) && seek_to(handle_of(output), 0);
}

bool close_file(File& file) {
  if (!file.is_open())
    return true;
  const bool closed = win32::CloseHandle(handle_of(file));
  file.handle = -1;
  return closed;
}

}  // namespace vornak
