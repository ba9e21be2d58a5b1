#pragma once

// MS-DOS: the primitives under the replacement of an output (system/dos/replace.cpp), and
// their table. Files as DOS keeps them on FAT: renamed, never exchanged, replaced or linked,
// with no owner or attributes beyond DOS's own, and no other program running meanwhile. The
// ways that only other systems have are null entries, which leave no code in the edition,
// whose code shares one 64 KiB segment with its data and stack.

#include "system/replace.h"

namespace vornak {

namespace primitive {

/// The output's drive, device and attributes, or InPlace::not_regular for a character device;
/// false where a label bears or may bear the name.
bool examine(const char* name, File output, Target& target, InPlace& why);

/// `attempt` itself: the names are NAME.$00 to NAME.$99 and NAME.~00 to NAME.~99.
NameNumber number(Role role, unsigned attempt);

/// True when a file, a folder or a label bears the name `role`.
bool borne(const Replacement& replacement, Role role);

/// Creates the name `role` with the old file's attributes, by a create that fails where the name is in use.
Result make(const Replacement& replacement, Role role, File output, File& made);

/// Learns the size of an output whose folder takes no new file, for the writes that watch its drive's room.
bool ready_in_place(const Replacement& replacement, File output);

/// Closes the old file, which DOS would not rename while open.
bool close_old(File& output);

/// Renames `from` to `to`, which DOS refuses where anything bears `to`.
Result rename(const Replacement& replacement, Role from, Role to);

/// Renames `from` to `to`; denied where DOS says "access denied", as it does of a name in use.
Result rename_new(const Replacement& replacement, Role from, Role to);

/// Removes the name `role`.
Result remove(const Replacement& replacement, Role role);

/// The name `role` with `number` in it, as the run spells it.
const char* shown(const Replacement& replacement, Role role, NameNumber number);

/// Sets DOS's last error to `code`.
void set_error(int code);

/// Commits the file to the disk.
bool flush(File file);

/// Writes out every drive's buffers by a disk reset.
bool flush_folder(const Target& target);

}  // namespace primitive

/// The platform's primitives.
inline constexpr Primitives platform_primitives{
    .examine = primitive::examine,
    .number = primitive::number,
    // Asked before each make: DOSBox's FAT driver makes a second entry of a name beside a
    // folder's, which damages the disk, where DOS refuses.
    .borne = primitive::borne,
    .make = primitive::make,
    .make_like = nullptr,    // the attributes are given as the file is made
    .finish_like = nullptr,  // writes take nothing from a file
    .ready_in_place = primitive::ready_in_place,
    .can_move = nullptr,  // nothing else runs that could hold the file
    .close = close_file,
    .close_old = primitive::close_old,
    .exchange = nullptr,
    .replace = nullptr,
    .link = nullptr,  // FAT has none
    .rename = primitive::rename,
    .rename_new = primitive::rename_new,
    .remove = primitive::remove,
    .is_old = nullptr,  // no other program runs meanwhile
    .shown = primitive::shown,
    .release = nullptr,  // nothing is held
    .set_error = primitive::set_error,
    .start_flush = nullptr,  // DOS starts no write to leave running; the commit writes and waits at once
    .flush = primitive::flush,
    .flush_folder = primitive::flush_folder,
    .renames_over = false,
};

}  // namespace vornak
