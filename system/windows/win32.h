#pragma once

// What the Windows sources share: wide names, handles as Files, and the calls to the system,
// each through a wrapper that the test build's seam (system/fault.h) can make fail. Without
// VORNAK_FAULTS the wrappers are the calls.

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "system/fault.h"
#include "system/files.h"
#include "system/process.h"

namespace vornak::win32 {

/// The longest path Windows takes, in UTF-16 units.
constexpr int max_path = 32768;

/// The handle that `file` holds.
inline HANDLE handle_of(File file) {
  return reinterpret_cast<HANDLE>(file.handle);  // NOLINT(performance-no-int-to-ptr): a handle is the system's, kept as a number
}

/// `handle` as a File.
inline File file_of(HANDLE handle) {
  return File{reinterpret_cast<std::intptr_t>(handle)};
}

/// True when `handle` is a console, which takes wide characters.
inline bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

/// `utf8` as a wide name in `wide` (max_path units); false when it does not fit or is no UTF-8.
inline bool to_wide(const char* utf8, wchar_t* wide) {
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide, max_path) > 0;
}

/// True when the test build fails this call, with ERROR_WRITE_FAULT as its reason.
inline bool fault(const char* call) {
  return injected_fault(call);
}

// The calls to the system, each failable in a test build; the same names and arguments as the
// system's, so that the code reads as if it called them.

inline HANDLE CreateFileW(const wchar_t* name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (fault("CreateFileW"))
    return INVALID_HANDLE_VALUE;
  return ::CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
}

inline bool ReadFile(HANDLE file, void* bytes, DWORD size, DWORD* got) {
  if (fault("ReadFile"))
    return false;
  return ::ReadFile(file, bytes, size, got, nullptr) != 0;
}

inline bool WriteFile(HANDLE file, const void* bytes, DWORD size, DWORD* wrote) {
  if (fault("WriteFile"))
    return false;
  return ::WriteFile(file, bytes, size, wrote, nullptr) != 0;
}

inline bool SetFilePointerEx(HANDLE file, LARGE_INTEGER offset, DWORD from) {
  if (fault("SetFilePointerEx"))
    return false;
  return ::SetFilePointerEx(file, offset, nullptr, from) != 0;
}

inline bool SetEndOfFile(HANDLE file) {
  if (fault("SetEndOfFile"))
    return false;
  return ::SetEndOfFile(file) != 0;
}

inline bool CloseHandle(HANDLE handle) {
  // The system lets go of a handle even when its close reports a failure; a test fault must
  // too, or a handle that shares nothing would outlive the file it holds.
  if (fault("CloseHandle")) {
    ::CloseHandle(handle);
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return ::CloseHandle(handle) != 0;
}

inline bool LockFileEx(HANDLE file, DWORD flags, OVERLAPPED* whole) {
  if (fault("LockFileEx"))
    return false;
  return ::LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, whole) != 0;
}

inline bool UnlockFileEx(HANDLE file, OVERLAPPED* whole) {
  if (fault("UnlockFileEx"))
    return false;
  return ::UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, whole) != 0;
}

inline HANDLE CreateMutexW(const wchar_t* name) {
  if (fault("CreateMutexW"))
    return nullptr;
  return ::CreateMutexW(nullptr, FALSE, name);
}

inline bool ReplaceFileW(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup, DWORD flags) {
  if (fault("ReplaceFileW"))
    return false;
  return ::ReplaceFileW(replaced, replacement, backup, flags, nullptr, nullptr) != 0;
}

inline bool MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags) {
  if (fault("MoveFileExW"))
    return false;
  return ::MoveFileExW(from, to, flags) != 0;
}

inline bool FlushFileBuffers(HANDLE file) {
  if (fault("FlushFileBuffers"))
    return false;
  return ::FlushFileBuffers(file) != 0;
}

inline bool DeleteFileW(const wchar_t* name) {
  if (fault("DeleteFileW"))
    return false;
  return ::DeleteFileW(name) != 0;
}

inline bool GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  if (fault("GetFileInformationByHandle"))
    return false;
  return ::GetFileInformationByHandle(file, info) != 0;
}

inline bool GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, void* info, DWORD size) {
  if (fault("GetFileInformationByHandleEx"))
    return false;
  return ::GetFileInformationByHandleEx(file, kind, info, size) != 0;
}

inline DWORD GetFinalPathNameByHandleW(HANDLE file, wchar_t* path, DWORD size, DWORD flags) {
  if (fault("GetFinalPathNameByHandleW"))
    return 0;
  return ::GetFinalPathNameByHandleW(file, path, size, flags);
}

inline HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* found) {
  if (fault("FindFirstFileW"))
    return INVALID_HANDLE_VALUE;
  return ::FindFirstFileW(pattern, found);
}

inline DWORD GetFullPathNameW(const wchar_t* name, DWORD size, wchar_t* full) {
  if (fault("GetFullPathNameW"))
    return 0;
  return ::GetFullPathNameW(name, size, full, nullptr);
}

inline bool SetCurrentDirectoryW(const wchar_t* name) {
  if (fault("SetCurrentDirectoryW"))
    return false;
  return ::SetCurrentDirectoryW(name) != 0;
}

inline bool PeekNamedPipe(HANDLE pipe, DWORD* available) {
  if (fault("PeekNamedPipe"))
    return false;
  return ::PeekNamedPipe(pipe, nullptr, 0, nullptr, available, nullptr) != 0;
}

inline HANDLE GetStdHandle(DWORD which) {
  if (fault("GetStdHandle"))
    return INVALID_HANDLE_VALUE;
  return ::GetStdHandle(which);
}

inline bool FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) {
  if (fault("FindNextFileW"))
    return false;
  return ::FindNextFileW(search, found) != 0;
}

}  // namespace vornak::win32
