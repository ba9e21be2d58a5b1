#pragma once

#include "system/files.h"

namespace vornak {

/// What the old file was: the file that an output's name finally leads to, by its whole wide
/// path, and what a new file takes over from it.
struct Target {
  wchar_t path[32768]{};          ///< the final path, as GetFinalPathNameByHandleW gives it
  unsigned long attributes = 0;  ///< the hidden, system and archive attributes a new file gets
  Identity old;                  ///< the old file, as the run opened it
};

/// The number in the name of a file made beside an output.
using NameNumber = unsigned long long;

/// True when the two targets are in one folder, which one flush of its names makes durable.
// Each move is written through by itself: no folder is flushed afterwards.
inline bool in_one_folder(const Target& /*a*/, const Target& /*b*/) {
  return false;
}

}  // namespace vornak
