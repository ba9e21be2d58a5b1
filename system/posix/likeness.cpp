// Linux and other POSIX systems: what a file is besides its bytes, asked of the old file and given
// to the new one. A file's attributes are a list that the old file decides, each read and
// written by a call of its own, and its owner, flags and mode by one call each: make_like() and
// finish_like() are several calls to the system, each through calls.h.

#include "system/posix/likeness.h"

#include <cerrno>
#include <cstring>

#include <linux/fs.h>
#include <sys/stat.h>

#include "system/posix/calls.h"
#include "system/posix/primitives.h"

namespace vornak {

namespace {

/// The names of the old file's extended attributes, as learn_likeness() lists them for make_like().
char old_names[65536];

/// True when the NUL-separated `names` of `length` bytes hold `name`.
bool listed(const char* names, ssize_t length, const char* name) {
  for (const char* at = names; at < names + length; at += std::strlen(at) + 1) {
    if (std::strcmp(at, name) == 0)
      return true;
  }
  return false;
}

/// The most bytes a first request for a value or a list of names asks for.
// The kernel allocates what a request may take, zeroed for a value, before it looks: asked for
// the system's largest, a usual file's few names would cost it 64 KiB each time. Only a longer
// answer is asked for again, at its full size.
constexpr std::size_t first_request = 1024;

/// The names of the extended attributes of `of`, in `names` (the system's largest list fits); their length, -1 on a failure.
ssize_t attribute_names(int of, char (&names)[65536]) {
  ssize_t length = posix::flistxattr(of, names, first_request);
  if (length < 0 && errno == ERANGE)
    length = posix::flistxattr(of, names, sizeof names);
  // A file system without attributes: the file has none.
  return length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP) ? 0 : length;
}

/// True when the old file `fd` has an access control list, which a rename would drop.
// Told by the names learn_likeness() listed; asked of the file where they could not be listed.
bool has_access_list(int fd, const Target& target) {
  if (target.listed)
    return listed(old_names, static_cast<ssize_t>(target.attributes), "system.posix_acl_access");
  return posix::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0;
}

/// How far a file could be made like another.
enum class Likeness { same, cannot, failed };

/// True for a failure that lasts: the file system or the run's rights cannot take it, and a
/// new file could never be made like the old one; anything else may pass, and fails the run.
bool lasting(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

/// How far a step that was `done` or failed, with its reason in errno, made the file like the old one.
Likeness likeness(bool done) {
  return done ? Likeness::same : lasting(errno) ? Likeness::cannot : Likeness::failed;
}

/// The new file gets the folder's security label, which a run may not set by hand.
bool own_label(const char* name) {
  return std::strcmp(name, "security.selinux") == 0;
}

/// Copies the attribute `name` of `from` to `to`; a name gone meanwhile is none to copy.
Likeness copy_attribute(int from, int to, const char* name) {
  static char value[65536];
  ssize_t size = posix::fgetxattr(from, name, value, first_request);
  if (size < 0 && errno == ERANGE)
    size = posix::fgetxattr(from, name, value, sizeof value);
  if (size < 0)
    return errno == ENODATA ? Likeness::same : likeness(false);
  return likeness(posix::fsetxattr(to, name, value, static_cast<std::size_t>(size), 0) == 0);
}

/// Gives `to` the extended attributes of `from`, as learn_likeness() listed them in `target`, and
/// no others: none that the folder gave it (a default access control list), which would let
/// others read what the old file kept from them.
Likeness copy_attributes(int from, int to, const Target& target) {
  static char made_names[65536];
  const char* const names = old_names;
  if (!target.listed) {
    errno = target.attributes_error;
    return likeness(false);
  }
  const auto length = static_cast<ssize_t>(target.attributes);
  for (const char* name = names; name < names + length; name += std::strlen(name) + 1) {
    if (own_label(name))
      continue;
    const Likeness copied = copy_attribute(from, to, name);
    if (copied != Likeness::same)
      return copied;
  }
  const ssize_t made_length = attribute_names(to, made_names);
  if (made_length < 0)
    return likeness(false);
  for (const char* name = made_names; name < made_names + made_length; name += std::strlen(name) + 1) {
    if (own_label(name) || listed(names, length, name))
      continue;
    if (posix::fremovexattr(to, name) != 0 && errno != ENODATA)
      return likeness(false);
  }
  return Likeness::same;
}

/// The inode flags that the owner of a file may set (chattr's s, u, c, S, d, A, t and C).
constexpr int owner_flags = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL |
                            FS_NOTAIL_FL | FS_NOCOW_FL;

/// Gives `to` the flags of `from` that its owner may set.
Likeness copy_flags(int from, int to) {
  int flags = 0;
  if (posix::ioctl(from, FS_IOC_GETFLAGS, &flags) != 0)
    return errno == ENOTTY || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EINVAL ? Likeness::same : Likeness::failed;
  if ((flags & owner_flags) == 0)
    return Likeness::same;
  int made = 0;
  if (posix::ioctl(to, FS_IOC_GETFLAGS, &made) != 0)
    return likeness(false);
  made |= flags & owner_flags;
  if (posix::ioctl(to, FS_IOC_SETFLAGS, &made) != 0)
    return errno == ENOTTY || errno == EINVAL ? Likeness::cannot : likeness(false);
  return Likeness::same;
}

/// The mode `mode`, with its set-user-ID and set-group-ID bits, given to `to`.
bool give_mode(mode_t mode, int to) {
  return posix::fchmod(to, mode & 07777) == 0;
}

/// Gives the new file `fresh` the owner and group of the old file as learn_likeness() found
/// them, or says `why` it cannot; false on a passing failure, with the reason.
// The new file's own are asked, not the run's: a set-group-ID folder gives its group to new files.
bool give_owner(const Target& old, int fresh, InPlace& why) {
  struct stat made_status {};
  if (posix::fstat(fresh, &made_status) != 0)
    return false;
  if ((made_status.st_uid != old.owner || made_status.st_gid != old.group) && posix::fchown(fresh, old.owner, old.group) != 0) {
    why = InPlace::owner;
    return lasting(errno);
  }
  return true;
}

/// Gives the output written in place back the set-user-ID and set-group-ID bits and the
/// capability that examine() kept of it, where its writes took them and the run's rights let
/// it; false on a passing failure, with the reason.
// What the run may not give (the bits of another's file, a capability without CAP_SETFCAP) a
// write in place takes, as the kernel means it to: the bytes are written, and the run succeeds.
bool give_back(const Target& target, int to) {
  // Nothing kept: a device, a pipe, or no old file.
  if (target.mode == 0)
    return true;
  if ((target.mode & (S_ISUID | S_ISGID)) != 0) {
    // Asked first: a file whose writes left its bits has nothing to be given.
    struct stat now {};
    if (posix::fstat(to, &now) != 0)
      return false;
    if ((now.st_mode & 07777) != (target.mode & 07777) && !give_mode(target.mode, to) && !lasting(errno))
      return false;
  }
  return target.kept_capability_size == 0 ||
         posix::fsetxattr(to, "security.capability", target.kept_capability, target.kept_capability_size, 0) == 0 ||
         lasting(errno);
}

}  // namespace

bool keep_for_in_place(int fd, const struct stat& status, Target& target) {
  // Read now, before the first write: the kernel drops the capability at once.
  target.mode = status.st_mode;
  target.kept_capability_size = 0;
  const ssize_t size = posix::fgetxattr(fd, "security.capability", target.kept_capability, sizeof target.kept_capability);
  if (size >= 0) {
    target.kept_capability_size = static_cast<std::size_t>(size);
    return true;
  }
  // None, or none that the file system or the run's rights let it see: nothing to give back.
  return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EPERM || errno == EACCES;
}

bool learn_likeness(int fd, const struct stat& status, Target& target, InPlace& why) {
  // Listed once, for the copy of the attributes too.
  const ssize_t names = attribute_names(fd, old_names);
  target.listed = names >= 0;
  target.attributes_error = target.listed ? 0 : errno;
  target.attributes = target.listed ? static_cast<std::size_t>(names) : 0;
  target.capability = listed(old_names, static_cast<ssize_t>(target.attributes), "security.capability");
  // Asked only of a file that has one: any output may yet be written in place, whose writes drop it.
  if (target.capability && !keep_for_in_place(fd, status, target))
    return false;
  target.mode = status.st_mode;
  if (has_access_list(fd, target)) {
    why = InPlace::access_list;
    return true;
  }
  target.owner = status.st_uid;
  target.group = status.st_gid;
  why = InPlace::no;
  return true;
}

bool primitive::make_like(const Replacement& replacement, File output, File made, InPlace& why) {
  const int old = static_cast<int>(output.handle);
  const int fresh = static_cast<int>(made.handle);
  // The old file as examine() found it, moments ago.
  const Target& status = replacement.target;
  why = InPlace::no;
  // Owner and group first: a change of owner clears the set-user-ID and set-group-ID bits.
  if (!give_owner(status, fresh, why))
    return false;
  if (why != InPlace::no)
    return true;
  Likeness like = copy_attributes(old, fresh, status);
  if (like == Likeness::same)
    like = copy_flags(old, fresh);
  if (like == Likeness::failed)
    return false;
  if (like == Likeness::cannot) {
    why = InPlace::access_list;
    return true;
  }
  // Last, once no access control list is left that a mode would change.
  if (!give_mode(status.mode, fresh)) {
    why = InPlace::owner;
    return lasting(errno);
  }
  return true;
}

bool primitive::finish_like(const Replacement& replacement, File output, File made) {
  if (replacement.in_place != InPlace::no)
    return give_back(replacement.target, static_cast<int>(made.handle));
  const int old = static_cast<int>(output.handle);
  const int fresh = static_cast<int>(made.handle);
  // A write by a run without the right to keep them clears the set-user-ID and set-group-ID
  // bits, and every write drops the file's capabilities: both are given again, at the end.
  // A file that had neither has nothing to be given again.
  const Target& target = replacement.target;
  if (target.listed && !target.capability && (target.mode & (S_ISUID | S_ISGID)) == 0)
    return true;
  if (!give_mode(target.mode, fresh))
    return false;
  const Likeness capability = copy_attribute(old, fresh, "security.capability");
  return capability == Likeness::same;
}

}  // namespace vornak
