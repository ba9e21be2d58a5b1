#pragma once

// What the edition for each platform says and shows differently, known when it is built: its
// line end, its languages and encodings, its words, the messages it has any use for.

#if defined(_WIN32)
#include "system/windows/edition.h"
#elif defined(VORNAK_DOS)
#include "system/dos/edition.h"
#else
#include "system/posix/edition.h"
#endif

#if !defined(VORNAK_DOS)
namespace vornak {
/// Whether the current folder that -C sets outlives the program, for the shell to keep: a
/// process's own on Linux and Windows, which ends with it, and give_folder_back() has nothing to give back.
inline constexpr bool folder_outlives_run = false;

/// Whether identity_of() tells one file from another, which gives runs one order for their locks.
inline constexpr bool files_have_identity = true;
}  // namespace vornak
#endif
