#pragma once

#include <climits>
#include <cstddef>

#include <sys/types.h>

namespace vornak {

/// The folder of the file that an output's name finally leads to, and that file's name in it.
struct Place {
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

/// Every way to take a name is tried, and every question asked, as the primitives offer them.
constexpr bool fat_only = false;

/// True when the two places are in one folder, which one flush of its names makes durable.
// The current folder, where every output not behind a link is, is flushed once.
inline bool same_place_folder(const Place& a, const Place& b) {
  return a.folder == b.folder;
}

/// The number in the name of a file made beside an output.
using NameNumber = unsigned long long;

}  // namespace vornak
