#pragma once

// Linux and other POSIX systems: what a file is besides its bytes (its owner and group, its
// mode, its extended attributes with the access control list and the capability among them,
// and its inode flags), as the replacement of an output asks it of the old file and gives it to
// the new one. The primitives that give it are declared in primitives.h.

#include <sys/stat.h>

#include "system/replace.h"

namespace vornak {

/// Keeps the mode and the capability of the regular file `fd`, which writes may take from it,
/// for finish_like() to give back to it once it is written in place; false when that failed.
bool keep_for_in_place(int fd, const struct stat& status, Target& target);

/// Asks what the old regular file `fd`, of one name and `status`, is besides its bytes, and keeps
/// it in `target` for make_like(); `why` is InPlace::access_list where a rename would drop its
/// access control list; false when that could not be asked.
bool learn_likeness(int fd, const struct stat& status, Target& target, InPlace& why);

}  // namespace vornak
