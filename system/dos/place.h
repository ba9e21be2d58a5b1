#pragma once

#include <cstdint>

namespace vornak {

/// An output as MS-DOS keeps it: FAT has no links, so the name the run opened is the file's.
struct Place {
  const char* name = nullptr;   ///< the output's name, as the run opened it
  std::uint16_t attributes = 0;  ///< the hidden, system and archive attributes a new file gets
  std::uint16_t device = 0;      ///< the handle's device information: its drive, for the disk's free room
};

/// Files as MS-DOS keeps them on FAT: renamed, never exchanged, replaced or linked, with no owner
/// or attributes beyond DOS's own, and no other program running meanwhile. The steps that only
/// other systems need are left out of the edition, whose code shares one 64 KiB segment with
/// its data and stack.
constexpr bool fat_only = true;

/// The number in the name of a file made beside an output.
using NameNumber = unsigned;

/// True when the two places are in one folder, which one flush of its names makes durable.
// Always: the flush of one folder's names writes out every drive's buffers.
inline bool same_place_folder(const Place& /*a*/, const Place& /*b*/) {
  return true;
}

}  // namespace vornak
