// Holds a file as another program would, for the cases that need a second process under Wine:
// opens FILE, locks the whole of it with LockFileEx as a run of vornak.exe does (or, with
// --no-share-delete, holds it open without sharing deletion and without a lock, as many editors
// do), writes FILE.held, and lets go when a file named FILE.release appears.
// usage: lock_holder.exe [--no-share-delete] FILE

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  const bool no_share_delete = argc == 3 && std::wstring(argv[1]) == L"--no-share-delete";
  if (argc != 2 && !no_share_delete)
    return 2;
  const std::wstring name = argv[argc - 1];
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (no_share_delete ? 0 : FILE_SHARE_DELETE);
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 1;
  OVERLAPPED whole = {};
  if (!no_share_delete && !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole))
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
