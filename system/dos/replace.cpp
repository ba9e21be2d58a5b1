// MS-DOS: the primitives under the replacement of an output. DOS renames no open file and
// renames over none, so the old file is closed and renamed aside, to the first free name of
// NAME.~00 to NAME.~99, before the new file, NAME.$nn, takes its name.

#include <cstdint>

#include "system/dos/calls.h"
#include "system/dos/files.h"
#include "system/dos/names.h"
#include "system/dos/primitives.h"

namespace vornak {

namespace primitive {

namespace {

// The attributes an output's new file takes from the old one; a read-only output never opens.
constexpr std::uint16_t kept_attributes = dos::hidden | dos::system | dos::archive;

/// The name that `role`, fresh or aside, stands for beside the output `name`, with `number` in
/// it. No call of these primitives takes two names besides the output's, so one buffer serves
/// both: the segment is short of room.
const char* spelled(const char* name, Role role, NameNumber number) {
  static char derived[128];
  dos::derived_name(name, role == Role::fresh ? '$' : '~', number, derived);
  return derived;
}

/// The name that `role` stands for, with the number the replacement has for it now.
const char* name_of(const Replacement& replacement, Role role) {
  if (role == Role::output)
    return replacement.target.name;
  return spelled(replacement.target.name, role, role == Role::aside ? replacement.aside_number : replacement.fresh_number);
}

}  // namespace

// Whatever DOS finds attributes of: a file, a folder or a label.
bool borne(const Replacement& replacement, Role role) {
  std::uint16_t attributes = 0;
  return dos::get_attributes(name_of(replacement, role), attributes);
}

bool examine(const char* name, File output, Target& target, InPlace& why) {
  target.name = name;
  why = InPlace::no;
  char path[128];
  // No file stood at the name: the new file is made on the drive the name is on. A label or a
  // folder of that name failed the output's open already.
  if (!output.is_open()) {
    if (!dos::canonical(name, path))
      return false;
    target.device = static_cast<std::uint16_t>(path[0] - 'A');
    return true;
  }
  // A character device (NUL, a printer) is written where it is.
  if (!dos::device_info(static_cast<std::uint16_t>(output.handle), target.device))
    return false;
  if ((target.device & 0x80) != 0) {
    why = InPlace::not_regular;
    return true;
  }
  // The old file could go aside, but neither it nor the new one could then take the name: a
  // label that may bear it keeps the old file where it is.
  if (!dos::canonical(name, path))
    return false;
  const dos::Label label = dos::label_of(path);
  if (label != dos::Label::other) {
    if (label != dos::Label::failed)
      dos::fail_with(label == dos::Label::bears ? dos::name_held : dos::label_unseen);
    return false;
  }
  // Made with the old file's attributes: DOSBox sets none on a file that exists.
  if (!dos::get_attributes(name, target.attributes))
    return false;
  target.attributes &= kept_attributes;
  return true;
}

NameNumber number(Role /*role*/, unsigned attempt) {
  return attempt;
}

Result make(const Replacement& replacement, Role role, File /*output*/, File& made) {
  std::uint16_t opened = 0;
  // Function 5Bh fails where anything bears the name: a file of the user's is never touched.
  if (dos::create_new(name_of(replacement, role), replacement.target.attributes, opened)) {
    made.handle = opened;
    dos::watch_writes(made, replacement.target.device, 0);
    return Result::done;
  }
  if (dos::error() == dos::file_exists)
    return Result::taken;
  // The folder takes no new file (a full root directory, a write-protected folder of a network):
  // DOS says "access denied", DOSBox "file not found" of a name in a folder that is there.
  return dos::error() == dos::access_denied || dos::error() == dos::file_not_found ? Result::refused : Result::failed;
}

bool ready_in_place(const Replacement& replacement, File output) {
  if (replacement.in_place != InPlace::folder)
    return true;
  std::uint32_t size = 0;
  std::uint32_t start = 0;
  const auto at = static_cast<std::uint16_t>(output.handle);
  if (!dos::seek(at, dos::from_end, 0, size) || !dos::seek(at, dos::from_start, 0, start))
    return false;
  dos::watch_writes(output, replacement.target.device, size);
  return true;
}

bool close_old(File& output) {
  return close_file(output);
}

Result rename(const Replacement& replacement, Role from, Role to) {
  return dos::rename(name_of(replacement, from), name_of(replacement, to)) ? Result::done : Result::failed;
}

Result rename_new(const Replacement& replacement, Role from, Role to) {
  if (rename(replacement, from, to) == Result::done)
    return Result::done;
  // DOS gives the same "access denied" for a name in use as for a folder it may not change.
  return dos::error() == dos::access_denied ? Result::denied : Result::failed;
}

Result remove(const Replacement& replacement, Role role) {
  return dos::remove(name_of(replacement, role)) ? Result::done : Result::failed;
}

const char* shown(const Replacement& replacement, Role role, NameNumber number) {
  return spelled(replacement.target.name, role, number);
}

void set_error(int code) {
  dos::fail_with(static_cast<std::uint16_t>(code));
}

bool flush(File file) {
  // The commit writes out what DOS holds of the file, its directory entry with it, as a close
  // would: a name that a power loss keeps must lead to whole bytes.
  return dos::flush(static_cast<std::uint16_t>(file.handle));
}

bool flush_folder(const Target& /*target*/) {
  // The renames' directory sectors stay in DOS's buffers, or in a disk cache such as SMARTDRV's,
  // until they are needed for something else. One disk reset, which every such cache honours,
  // writes out every buffer of every drive and returns once they are on the disks: it costs a
  // run no more than those writes. DOSBox keeps no buffers and returns at once.
  return dos::reset_disks();
}

}  // namespace primitive

}  // namespace vornak
