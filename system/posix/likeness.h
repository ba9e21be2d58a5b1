#pragma once

// Linux and other POSIX systems: what a file is besides its bytes (its owner and group, its
// mode, its extended attributes with the access control list and the capability among them,
// and its inode flags), as the replacement of an output asks it of the old file and gives it to
// the new one.

#include <sys/stat.h>

#include "system/replace.h"

namespace vornak {

/// Keeps the mode and the capability of the regular file `fd`, which writes may take from it,
/// for finish_like() to give back to it once it is written in place; false when that failed.
bool keep_for_in_place(int fd, const struct stat& status, Place& place);

/// Asks what the old regular file `fd`, of one name and `status`, is besides its bytes, and keeps
/// it in `place` for make_like(); `why` is InPlace::access_list where a rename would drop its
/// access control list; false when that could not be asked.
bool learn_likeness(int fd, const struct stat& status, Place& place, InPlace& why);

/// The make_like primitive: gives the new file `made` the owner, attributes, flags and mode of
/// the old `output`, or says `why` it cannot; false on a passing failure, with the reason.
bool make_like(const Replacement& replacement, File output, File made, InPlace& why);

/// The finish_like primitive: gives the new file, or the output written in place, back what its
/// writes took (set-ID bits, capabilities); false on a passing failure, with the reason.
bool finish_like(const Replacement& replacement, File output, File made);

}  // namespace vornak
