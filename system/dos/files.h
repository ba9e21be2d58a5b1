#pragma once

// What the MS-DOS file sources share: the guard on writes into a disk with no free cluster.

#include <cstdint>

#include "system/files.h"

extern "C" {
/// Gives the shell back the current directory and drive that change_folder() changed, as the program ends; start.cpp calls it.
void vornak_leave_folder();
}

namespace vornak::dos {

/// Guards the writes into `file`, `size` bytes long, on the drive that `info` (its device information) names.
void watch_writes(File file, std::uint16_t info, std::uint32_t size);

/// Guards the writes of standard stream `handle` (1 or 2) where it is a file on a disk; once, before its first write.
void watch_stream(std::uint16_t handle);

}  // namespace vornak::dos
