#pragma once

namespace vornak {

/// The file that an output's name finally leads to, by its whole wide path, and what a new file
/// takes over from it.
struct Place {
  wchar_t path[32768]{};          ///< the final path, as GetFinalPathNameByHandleW gives it
  unsigned long attributes = 0;  ///< the hidden, system and archive attributes a new file gets
};

}  // namespace vornak
