// Holds a lock on a file as a run of vornak.exe does, for the cases that need another process
// to hold one under Wine: opens FILE, locks the whole of it with LockFileEx, writes FILE.held,
// and lets go when a file named FILE.release appears.
// usage: lock_holder.exe FILE

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2)
    return 2;
  const std::wstring name = argv[1];
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED whole = {};
  if (file == INVALID_HANDLE_VALUE || !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
    return 1;
  const HANDLE held = CreateFileW((name + L".held").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE)
    return 1;
  CloseHandle(held);
  while (GetFileAttributesW((name + L".release").c_str()) == INVALID_FILE_ATTRIBUTES)
    Sleep(20);
  CloseHandle(file);
  return 0;
}
