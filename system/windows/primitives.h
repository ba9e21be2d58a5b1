#pragma once

// 64-bit Windows: the primitives under the replacement of an output
// (system/windows/replace.cpp), and their table.

#include "system/replace.h"

namespace vornak {

namespace primitive {

/// Why the output is written in place, or its final path and attributes and the old file's
/// identity; false when that cannot be asked.
bool examine(const char* name, File output, Target& target, InPlace& why);

/// A number for the new file's name that runs in one folder rarely share, or `attempt` for the aside name.
NameNumber number(Role role, unsigned attempt);

/// Creates the name `role`, shared with nobody, with the old file's attributes for the new file.
Result make(const Replacement& replacement, Role role, File output, File& made);

/// True when the old file opens for deletion, which its rename asks.
bool can_move(const Replacement& replacement);

/// Puts the new file at the output's name and the old one aside by ReplaceFileW.
Result replace(const Replacement& replacement);

/// Moves `from` to `to`, over a file at `to`, written through.
Result rename(const Replacement& replacement, Role from, Role to);

/// Moves `from` to `to` where nothing bears `to`, written through.
Result rename_new(const Replacement& replacement, Role from, Role to);

/// Deletes the name `role`.
Result remove(const Replacement& replacement, Role role);

/// True when the file under `role` has the old file's identity.
bool is_old(const Replacement& replacement, Role role);

/// The path `role` with `number` in it, in UTF-8, without its "\\?\" prefix.
const char* shown(const Replacement& replacement, Role role, NameNumber number);

/// Sets the thread's last error to `code`.
void set_error(int code);

/// Waits for the file's bytes by FlushFileBuffers, where it is a file on a disk.
bool flush(File file);

}  // namespace primitive

/// The platform's primitives.
inline constexpr Primitives platform_primitives{
    .examine = primitive::examine,
    .number = primitive::number,
    .borne = nullptr,  // a create refuses a name in use by itself
    .make = primitive::make,
    .make_like = nullptr,    // the attributes are given as the file is made, the security by ReplaceFileW
    .finish_like = nullptr,  // writes take nothing from a file
    .ready_in_place = nullptr,
    .can_move = primitive::can_move,
    .close = close_file,
    .close_old = nullptr,  // an open file can be renamed
    .exchange = nullptr,   // Windows has none
    .replace = primitive::replace,
    .link = nullptr,  // ReplaceFileW keeps the old file aside itself
    .rename = primitive::rename,
    .rename_new = primitive::rename_new,
    .remove = primitive::remove,
    .is_old = primitive::is_old,
    .shown = primitive::shown,
    .release = nullptr,  // nothing is held
    .set_error = primitive::set_error,
    // Windows has no flush that returns before it is done (FlushFileBuffers waits, and takes no
    // OVERLAPPED); the cache writes a closed file's bytes behind by itself.
    .start_flush = nullptr,
    .flush = primitive::flush,
    .flush_folder = nullptr,  // each move is written through, and Windows documents no flush of a folder's names
    .renames_over = true,
};

}  // namespace vornak
