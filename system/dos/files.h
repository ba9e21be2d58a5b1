#pragma once

// What the MS-DOS file sources share: the guard on writes into a disk with no free cluster.

#include <cstddef>
#include <cstdint>

#include "system/files.h"

namespace vornak::dos {

/// Guards the writes into `file`, `size` bytes long, on the drive that `info` (its device information) names.
void watch_writes(File file, std::uint16_t info, std::uint32_t size);

/// Guards the writes of standard stream `handle` (1 or 2) where it is a file on a disk; once, before its first write.
void watch_stream(std::uint16_t handle);

/// Appends `bytes`, written to standard error, to the file that VORNAK_FAULT_LOG names, in the
/// test build alone (faults.cpp): DOSBox shows standard error on its own screen only.
void log_standard_error(const char* bytes, std::size_t size);

}  // namespace vornak::dos
