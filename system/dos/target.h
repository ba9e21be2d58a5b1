#pragma once

#include <cstdint>

namespace vornak {

/// What the old file was, as MS-DOS keeps it: FAT has no links, so the name the run opened is the file's.
struct Target {
  const char* name = nullptr;   ///< the output's name, as the run opened it
  std::uint16_t attributes = 0;  ///< the hidden, system and archive attributes a new file gets
  std::uint16_t device = 0;      ///< the handle's device information: its drive, for the disk's free room
};

/// The number in the name of a file made beside an output.
using NameNumber = unsigned;

/// True when the two targets are in one folder, which one flush of its names makes durable.
// Always: the flush of one folder's names writes out every drive's buffers.
inline bool in_one_folder(const Target& /*a*/, const Target& /*b*/) {
  return true;
}

}  // namespace vornak
