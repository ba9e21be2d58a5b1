#pragma once

// Linux and other POSIX systems: the primitives under the replacement of an output
// (system/posix/replace.cpp, and system/posix/likeness.cpp for what a file is besides its
// bytes), and their table.

#include "system/replace.h"

namespace vornak {

namespace primitive {

/// Why the output is written in place, or the folder and name its links finally lead to and what
/// the old file is besides its bytes; false when that cannot be asked.
bool examine(const char* name, File output, Target& target, InPlace& why);

/// A number for the new file's name that runs in one folder rarely share, or `attempt` for the aside name.
NameNumber number(Role role, unsigned attempt);

/// Creates the name `role` in the target's folder, refusing a name in use and never following a link.
Result make(const Replacement& replacement, Role role, File output, File& made);

/// Gives the new file `made` the owner, attributes, flags and mode of the old `output`, or says
/// `why` it cannot; false on a passing failure, with the reason.
bool make_like(const Replacement& replacement, File output, File made, InPlace& why);

/// Gives the new file, or the output written in place, back what its writes took (set-ID bits,
/// capabilities); false on a passing failure, with the reason.
bool finish_like(const Replacement& replacement, File output, File made);

/// Exchanges the names output and fresh by renameat2(RENAME_EXCHANGE); unsupported where the file system has none.
Result exchange(const Replacement& replacement);

/// Gives the file at `from` the name `to` as well; unsupported where the file system has no links.
Result link(const Replacement& replacement, Role from, Role to);

/// Renames `from` to `to`, over a file at `to`.
Result rename(const Replacement& replacement, Role from, Role to);

/// Renames `from` to `to` by renameat2(RENAME_NOREPLACE); unsupported where the file system cannot refuse.
Result rename_new(const Replacement& replacement, Role from, Role to);

/// Removes the name `role`.
Result remove(const Replacement& replacement, Role role);

/// True when the name `role` is the old file's device and inode.
bool is_old(const Replacement& replacement, Role role);

/// The name `role` with `number` in it, behind its folder's path where that is not the current one.
const char* shown(const Replacement& replacement, Role role, NameNumber number);

/// Closes the target's folder descriptor.
void release(Target& target);

/// Sets errno to `code`.
void set_error(int code);

/// Starts the file's writeback by sync_file_range.
bool start_flush(File file);

/// Waits for the file's data and size by fdatasync.
bool flush(File file);

/// Waits for the target folder's names by fsync.
bool flush_folder(const Target& target);

}  // namespace primitive

/// The platform's primitives.
inline constexpr Primitives platform_primitives{
    .examine = primitive::examine,
    .number = primitive::number,
    .borne = nullptr,  // a create refuses a name in use by itself
    .make = primitive::make,
    .make_like = primitive::make_like,
    .finish_like = primitive::finish_like,
    .ready_in_place = nullptr,  // a file is written over as it stands
    .can_move = nullptr,        // a rename asks nothing of the file it replaces, only of its folder
    .close = close_file,
    .close_old = nullptr,  // an open file can be renamed
    .exchange = primitive::exchange,
    .replace = nullptr,  // exchange and link do it better
    .link = primitive::link,
    .rename = primitive::rename,
    .rename_new = primitive::rename_new,
    .remove = primitive::remove,
    .is_old = primitive::is_old,
    .shown = primitive::shown,
    .release = primitive::release,
    .set_error = primitive::set_error,
    .start_flush = primitive::start_flush,
    .flush = primitive::flush,
    .flush_folder = primitive::flush_folder,
    .renames_over = true,
};

}  // namespace vornak
