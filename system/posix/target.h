#pragma once

#include <climits>
#include <cstddef>

#include <sys/types.h>

namespace vornak {

/// What the old file was: the folder of the file that an output's name finally leads to, its
/// name there, and what a new file takes over from it.
struct Target {
  int folder = -1;           ///< an O_PATH descriptor of the folder, AT_FDCWD for the current one; -1 for none
  char name[NAME_MAX + 1]{};  ///< the file's name in the folder
  dev_t device = 0;           ///< the old file's device and inode, as the run opened it
  ino_t inode = 0;
  mode_t mode = 0;            ///< the old file's mode, owner and group, as examine() found them
  uid_t owner = 0;
  gid_t group = 0;
  bool listed = false;        ///< examine() could list the old file's attribute names
  int attributes_error = 0;   ///< why not, where it could not
  std::size_t attributes = 0;  ///< bytes of the names it listed
  bool capability = false;    ///< the old file has file capabilities, which a write drops
  unsigned char kept_capability[32]{};  ///< for an output written in place: its capability, read before a write drops it
  std::size_t kept_capability_size = 0;  ///< its bytes; 0 for none
};

/// True when the two targets are in one folder, which one flush of its names makes durable.
// The current folder, where every output not behind a link is, is flushed once.
inline bool in_one_folder(const Target& a, const Target& b) {
  return a.folder == b.folder;
}

/// The number in the name of a file made beside an output.
using NameNumber = unsigned long long;

}  // namespace vornak
