#pragma once

// What the MS-DOS file sources share: the guard on writes into a disk with no free cluster, and
// the outputs that the run made only to hold their names.

#include <cstdint>

#include "system/files.h"

extern "C" {
/// Gives the shell back the current directory and drive that change_folder() changed, as the program ends; start.cpp calls it.
void vornak_leave_folder();
}

namespace vornak::dos {

/// Guards the writes into `file`, `size` bytes long, on the drive that `info` (its device information) names.
void watch_writes(File file, std::uint16_t info, std::uint32_t size);


}  // namespace vornak::dos
