// Linux and other POSIX systems: the primitives under the replacement of an output, each one
// call to the system in the folder of the file the output's name finally leads to. The new file
// is ".NAME.XXXXXX" beside it, the old file's aside name that with ".old".

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "system/fault.h"
#include "system/posix/posix.h"
#include "system/replace.h"

namespace vornak {

namespace {

/// The name that `role` stands for in `replacement`, built in one of three buffers, so that a
/// call may take two names at once.
const char* name_of(const Replacement& replacement, Role role) {
  static char names[3][NAME_MAX + 1];
  if (role == Role::output)
    return replacement.place.name;
  char* const name = names[static_cast<int>(role)];
  const std::size_t base = std::strlen(replacement.place.name);
  name[0] = '.';
  std::memcpy(name + 1, replacement.place.name, base);
  char* at = name + 1 + base;
  *at++ = '.';
  std::uint64_t mix = replacement.fresh;
  for (int digit = 0; digit < 6; ++digit, mix /= 36)
    *at++ = "0123456789abcdefghijklmnopqrstuvwxyz"[mix % 36];
  if (role == Role::aside) {
    std::memcpy(at, ".old", 4);
    at += 4;
    if (replacement.aside > 0)
      at += std::snprintf(at, 8, "%u", static_cast<unsigned>(replacement.aside % 1000000));
  }
  *at = '\0';
  return name;
}

/// Room a name needs beyond the output's: the point, the random part and the aside suffix.
constexpr std::size_t name_room = 1 + 1 + 6 + 4 + 6;

int folder_of(const Replacement& replacement) {
  return replacement.place.folder;
}

void close_folder(int& folder) {
  if (folder >= 0)
    ::close(folder);
  folder = -1;
}

/// Follows the links of `name` to the file it finally leads to, as a folder and a name in it,
/// without building a path that could outgrow PATH_MAX.
bool final_place(const char* name, Place& place) {
  static char current[PATH_MAX];
  static char target[PATH_MAX];
  if (std::strlen(name) >= sizeof current) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(current, name);
  int dir = AT_FDCWD;
  const auto give_up = [&dir](int error) {
    if (dir != AT_FDCWD)
      ::close(dir);
    errno = error;
    return false;
  };
  // The kernel's own limit on the links of one path.
  for (int hops = 0; hops < 40; ++hops) {
    char* base = std::strrchr(current, '/');
    if (base != nullptr) {
      // "/x" keeps its root; "a/b/x" its folder a/b.
      char* const cut = base == current ? base + 1 : base;
      const char kept = *cut;
      *cut = '\0';
      const int folder = open_at(dir, current, O_PATH | O_DIRECTORY | O_CLOEXEC);
      *cut = kept;
      if (folder < 0)
        return give_up(errno);
      if (dir != AT_FDCWD)
        ::close(dir);
      dir = folder;
      ++base;
    } else {
      base = current;
    }
    if (std::strlen(base) + name_room > NAME_MAX)
      return give_up(ENAMETOOLONG);
    if (injected_fault("readlink"))
      return give_up(errno);
    const ssize_t length = ::readlinkat(dir, base, target, sizeof target - 1);
    if (length < 0) {
      if (errno != EINVAL)
        return give_up(errno);
      place.folder = dir;
      std::strcpy(place.name, base);
      return true;
    }
    target[length] = '\0';
    // A relative target is read from the link's folder, which `dir` now is.
    std::memmove(current, target, static_cast<std::size_t>(length) + 1);
  }
  return give_up(ELOOP);
}

/// True when the folder keeps every name it holds (append-only or immutable): no new file could
/// take an old one's place there, and none may be left behind.
bool fixed_folder(const Place& place) {
  // The current folder, where every output not behind a link is, is asked once a run.
  static int current = -1;  // 1 fixed, 0 not, -1 not yet known
  const bool here = place.folder == AT_FDCWD;
  if (here && current >= 0)
    return current == 1;
  // The current folder is open already where the run holds its lock.
  const int held = here ? current_folder() : -1;
  const int folder = held >= 0 ? held : open_at(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0)
    return false;
  int flags = 0;
  const bool asked = !injected_fault("ioctl") && ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0;
  // A file system without the flags has none to tell, every time it is asked.
  const bool known = asked || errno == ENOTTY || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EINVAL;
  if (folder != held)
    ::close(folder);
  const bool fixed = asked && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  if (here && known)
    current = fixed ? 1 : 0;
  return fixed;
}

/// The names of the old file's extended attributes, as examine() lists them for make_like().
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
  if (injected_fault("flistxattr"))
    return -1;
  ssize_t length = ::flistxattr(of, names, first_request);
  if (length < 0 && errno == ERANGE)
    length = ::flistxattr(of, names, sizeof names);
  // A file system without attributes: the file has none.
  return length < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP) ? 0 : length;
}

/// True when the old file `fd` has an access control list, which a rename would drop.
// Told by the names examine() listed; asked of the file where they could not be listed.
bool has_access_list(int fd, const Place& place) {
  if (place.listed)
    return listed(old_names, static_cast<ssize_t>(place.attributes), "system.posix_acl_access");
  return !injected_fault("fgetxattr") && ::fgetxattr(fd, "system.posix_acl_access", nullptr, 0) > 0;
}

/// Keeps the mode and the capability of the regular file `fd`, which writes may take from it,
/// for finish_like() to give back to it once it is written in place; false when that failed.
// Read now, before the first write: the kernel drops the capability at once.
bool keep_for_in_place(int fd, const struct stat& status, Place& place) {
  place.mode = status.st_mode;
  place.kept_capability_size = 0;
  if (injected_fault("fgetxattr"))
    return false;
  const ssize_t size = ::fgetxattr(fd, "security.capability", place.kept_capability, sizeof place.kept_capability);
  if (size >= 0) {
    place.kept_capability_size = static_cast<std::size_t>(size);
    return true;
  }
  // None, or none that the file system or the run's rights let it see: nothing to give back.
  return errno == ENODATA || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EPERM || errno == EACCES;
}

bool examine(const char* name, File output, Place& place, InPlace& why) {
  if (!output.is_open()) {
    // Nothing bears the name, which is in the current folder: no link leads elsewhere.
    place.folder = AT_FDCWD;
    std::strcpy(place.name, name);
    why = fixed_folder(place) ? InPlace::folder : InPlace::no;
    return true;
  }
  struct stat status {};
  const int fd = static_cast<int>(output.handle);
  if (!kept_status(fd, status))
    return false;
  // A device, a FIFO or a file with other names would not be the same file after a rename.
  if (!S_ISREG(status.st_mode)) {
    why = InPlace::not_regular;
    return true;
  }
  if (status.st_nlink != 1) {
    why = InPlace::other_names;
    return keep_for_in_place(fd, status, place);
  }
  // Listed once, for the copy of the attributes too.
  const ssize_t names = attribute_names(fd, old_names);
  place.listed = names >= 0;
  place.attributes_error = place.listed ? 0 : errno;
  place.attributes = place.listed ? static_cast<std::size_t>(names) : 0;
  place.capability = listed(old_names, static_cast<ssize_t>(place.attributes), "security.capability");
  // Asked only of a file that has one: any output may yet be written in place, whose writes drop it.
  if (place.capability && !keep_for_in_place(fd, status, place))
    return false;
  place.mode = status.st_mode;
  if (has_access_list(fd, place)) {
    why = InPlace::access_list;
    return true;
  }
  place.owner = status.st_uid;
  place.group = status.st_gid;
  struct stat final_status {};
  bool found = false;
  // A name in the current folder that is no link is its own place: one call tells.
  const bool plain = std::strchr(name, '/') == nullptr && std::strlen(name) + name_room <= NAME_MAX;
  if (plain) {
    // Where the check after the lock found the name to be no link, its answer is the status.
    found = named_plainly(fd, name);
    if (found) {
      final_status = status;
    } else {
      found = status_at(AT_FDCWD, name, final_status, AT_SYMLINK_NOFOLLOW);
    }
    if (!found || !S_ISLNK(final_status.st_mode)) {
      place.folder = AT_FDCWD;
      std::strcpy(place.name, name);
    }
  }
  if (!plain || (found && S_ISLNK(final_status.st_mode))) {
    // Beside the file that a link finally leads to, so that the link stays a link.
    if (!final_place(name, place))
      return false;
    found = status_at(place.folder, place.name, final_status, AT_SYMLINK_NOFOLLOW);
  }
  if (!found || !same_inode(final_status, status)) {
    // Where the name led elsewhere, errno still holds the EINVAL by which readlinkat said the
    // last name was no link: the reason is that the file moved.
    const int error = found ? ESTALE : errno;
    close_folder(place.folder);
    errno = error;
    return false;
  }
  place.device = status.st_dev;
  place.inode = status.st_ino;
  why = fixed_folder(place) ? InPlace::folder : InPlace::no;
  return true;
}

NameNumber number(Role role, unsigned attempt) {
  if (role == Role::aside)
    return attempt;
  // Random enough that runs in one folder rarely meet: the clock, the process and a count.
  // Kept with the rest of every run's state (see posix.h).
  [[gnu::section(".data")]] static unsigned long counter = 0;
  [[gnu::section(".data")]] static pid_t process = 0;
  if (process == 0)
    process = ::getpid();
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(process) << 16) ^ (++counter * 2654435761UL);
}

Result result_of(bool done) {
  return done ? Result::done : errno == EEXIST ? Result::taken : Result::failed;
}

Result make(const Replacement& replacement, Role role, File output, File& made) {
  // Mode 0600 until the old mode is copied; without an old file, what a new one gets here.
  const int fd = open_at(folder_of(replacement), name_of(replacement, role),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, output.is_open() ? 0600 : 0666);
  if (fd >= 0) {
    made.handle = fd;
    return Result::done;
  }
  return errno == EACCES || errno == EPERM || errno == EROFS ? Result::refused : result_of(false);
}

/// How far a file could be made like another.
enum class Likeness { same, cannot, failed };

/// True for a failure that lasts: the file system or the run's rights cannot take it, and a
/// new file could never be made like the old one; anything else may pass, and fails the run.
bool lasting(int error) {
  return error == ENOTSUP || error == EOPNOTSUPP || error == EPERM || error == EACCES;
}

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
  if (injected_fault("fgetxattr"))
    return Likeness::failed;
  ssize_t size = ::fgetxattr(from, name, value, first_request);
  if (size < 0 && errno == ERANGE)
    size = ::fgetxattr(from, name, value, sizeof value);
  if (size < 0)
    return errno == ENODATA ? Likeness::same : likeness(false);
  return likeness(!injected_fault("fsetxattr") && ::fsetxattr(to, name, value, static_cast<std::size_t>(size), 0) == 0);
}

/// Gives `to` the extended attributes of `from`, as examine() listed them in `place`, and no
/// others: none that the folder gave it (a default access control list), which would let others
/// read what the old file kept from them.
Likeness copy_attributes(int from, int to, const Place& place) {
  static char made_names[65536];
  const char* const names = old_names;
  if (!place.listed) {
    errno = place.attributes_error;
    return likeness(false);
  }
  const auto length = static_cast<ssize_t>(place.attributes);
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
    if (injected_fault("fremovexattr") || (::fremovexattr(to, name) != 0 && errno != ENODATA))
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
  if (injected_fault("ioctl") || ::ioctl(from, FS_IOC_GETFLAGS, &flags) != 0)
    return errno == ENOTTY || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EINVAL ? Likeness::same : Likeness::failed;
  if ((flags & owner_flags) == 0)
    return Likeness::same;
  int made = 0;
  if (injected_fault("ioctl") || ::ioctl(to, FS_IOC_GETFLAGS, &made) != 0)
    return likeness(false);
  made |= flags & owner_flags;
  if (injected_fault("ioctl") || ::ioctl(to, FS_IOC_SETFLAGS, &made) != 0)
    return errno == ENOTTY || errno == EINVAL ? Likeness::cannot : likeness(false);
  return Likeness::same;
}

/// The mode `mode`, with its set-user-ID and set-group-ID bits, given to `to`.
bool give_mode(mode_t mode, int to) {
  return !injected_fault("fchmod") && ::fchmod(to, mode & 07777) == 0;
}

bool make_like(const Replacement& replacement, File output, File made, InPlace& why) {
  const int old = static_cast<int>(output.handle);
  const int fresh = static_cast<int>(made.handle);
  // The old file as examine() found it, moments ago.
  const Place& status = replacement.place;
  // Owner and group first: a change of owner clears the set-user-ID and set-group-ID bits. The
  // new file's own are asked, not the run's: a set-group-ID folder gives its group to new files.
  struct stat made_status {};
  if (!status_of(fresh, made_status))
    return false;
  if (made_status.st_uid != status.owner || made_status.st_gid != status.group) {
    if (injected_fault("fchown") || ::fchown(fresh, status.owner, status.group) != 0) {
      why = InPlace::owner;
      return lasting(errno);
    }
  }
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
  why = InPlace::no;
  return true;
}

/// Gives the output written in place back the set-user-ID and set-group-ID bits and the
/// capability that examine() kept of it, where its writes took them and the run's rights let
/// it; false on a passing failure, with the reason.
// What the run may not give (the bits of another's file, a capability without CAP_SETFCAP) a
// write in place takes, as the kernel means it to: the bytes are written, and the run succeeds.
bool give_back(const Place& place, int to) {
  // Nothing kept: a device, a pipe, or no old file.
  if (place.mode == 0)
    return true;
  if ((place.mode & (S_ISUID | S_ISGID)) != 0) {
    // Asked first: a file whose writes left its bits has nothing to be given.
    struct stat now {};
    if (!status_of(to, now))
      return false;
    if ((now.st_mode & 07777) != (place.mode & 07777) && !give_mode(place.mode, to) && !lasting(errno))
      return false;
  }
  return place.kept_capability_size == 0 ||
         (!injected_fault("fsetxattr") &&
          ::fsetxattr(to, "security.capability", place.kept_capability, place.kept_capability_size, 0) == 0) ||
         lasting(errno);
}

bool finish_like(const Replacement& replacement, File output, File made) {
  if (replacement.in_place != InPlace::no)
    return give_back(replacement.place, static_cast<int>(made.handle));
  const int old = static_cast<int>(output.handle);
  const int fresh = static_cast<int>(made.handle);
  // A write by a run without the right to keep them clears the set-user-ID and set-group-ID
  // bits, and every write drops the file's capabilities: both are given again, at the end.
  // A file that had neither has nothing to be given again.
  const Place& place = replacement.place;
  if (place.listed && !place.capability && (place.mode & (S_ISUID | S_ISGID)) == 0)
    return true;
  if (!give_mode(place.mode, fresh))
    return false;
  const Likeness capability = copy_attribute(old, fresh, "security.capability");
  return capability == Likeness::same;
}

bool ready_in_place(const Replacement& /*replacement*/, File /*output*/) {
  return true;
}

/// renameat2 in the folder, through the seam.
bool rename_in(const Replacement& replacement, Role from, Role to, unsigned flags) {
  if (injected_fault("rename"))
    return false;
  const int folder = folder_of(replacement);
  return ::renameat2(folder, name_of(replacement, from), folder, name_of(replacement, to), flags) == 0;
}

Result exchange(const Replacement& replacement) {
  if (lacks("exchange")) {
    errno = EINVAL;
    return Result::unsupported;
  }
  if (rename_in(replacement, Role::fresh, Role::output, RENAME_EXCHANGE))
    return Result::done;
  return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? Result::unsupported : Result::failed;
}

Result link(const Replacement& replacement, Role from, Role to) {
  if (injected_fault("link"))
    return Result::failed;
  if (lacks("link")) {
    errno = EPERM;
    return Result::unsupported;
  }
  const int folder = folder_of(replacement);
  if (::linkat(folder, name_of(replacement, from), folder, name_of(replacement, to), 0) == 0)
    return Result::done;
  // FAT and the like have no links.
  return errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK ? Result::unsupported : result_of(false);
}

Result rename(const Replacement& replacement, Role from, Role to) {
  return rename_in(replacement, from, to, 0) ? Result::done : Result::failed;
}

Result rename_new(const Replacement& replacement, Role from, Role to) {
  if (rename_in(replacement, from, to, RENAME_NOREPLACE))
    return Result::done;
  // A file system that cannot refuse to replace: the name was free when it was chosen.
  if (errno == EINVAL)
    return rename(replacement, from, to);
  return result_of(false);
}

Result remove(const Replacement& replacement, Role role) {
  if (injected_fault("unlink") || ::unlinkat(folder_of(replacement), name_of(replacement, role), 0) != 0)
    return Result::failed;
  return Result::done;
}

bool is_old(const Replacement& replacement, Role role) {
  struct stat status {};
  if (!status_at(folder_of(replacement), name_of(replacement, role), status, AT_SYMLINK_NOFOLLOW))
    return false;
  if (status.st_dev == replacement.place.device && status.st_ino == replacement.place.inode)
    return true;
  errno = ESTALE;
  return false;
}

const char* shown(const Replacement& replacement, Role role) {
  static char path[PATH_MAX + NAME_MAX + 2];
  const char* const name = name_of(replacement, role);
  if (replacement.place.folder == AT_FDCWD)
    return name;
  // The folder as the kernel names it: a link on the way there is no part of where the file is.
  char descriptor[32];
  std::snprintf(descriptor, sizeof descriptor, "/proc/self/fd/%d", replacement.place.folder);
  const ssize_t length = ::readlink(descriptor, path, PATH_MAX);
  if (length <= 0)
    return name;
  path[length] = '/';
  std::strcpy(path + length + 1, name);
  return path;
}

void release(Place& place) {
  close_folder(place.folder);
}

void set_error(int code) {
  errno = code;
}

/// True for the error of a flush asked of a file or folder whose file system keeps nothing to flush.
bool nothing_to_flush(int error) {
  return error == EINVAL || error == ESPIPE || error == ENOSYS;
}

bool start_flush(File file) {
  // What ext4's rename over a file does by itself, and an exchange or a link does not.
  if (injected_fault("sync_file_range"))
    return false;
  return ::sync_file_range(static_cast<int>(file.handle), 0, 0, SYNC_FILE_RANGE_WRITE) == 0 || nothing_to_flush(errno);
}

bool flush(File file) {
  // The data and the size; the rest of what the file is comes to the disk with the names that follow it.
  if (injected_fault("fdatasync"))
    return false;
  return ::fdatasync(static_cast<int>(file.handle)) == 0 || nothing_to_flush(errno);
}

bool flush_folder(const Place& place) {
  // The current folder is open already where the run holds its lock; a folder found through a
  // link is held by a descriptor that only names it, which fsync does not take.
  const int held = place.folder == AT_FDCWD ? current_folder() : -1;
  const int folder = held >= 0 ? held : open_at(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder the run may not read cannot be asked.
  if (folder < 0)
    return errno == EACCES;
  const bool done = !injected_fault("fsync folder") && (::fsync(folder) == 0 || nothing_to_flush(errno));
  const int error = errno;
  if (folder != held)
    ::close(folder);
  errno = error;
  return done;
}

}  // namespace

const Primitives platform_primitives = {
    examine, number, make, make_like, finish_like, ready_in_place,
    nullptr,  // can_move: a rename asks nothing of the file it replaces, only of its folder
    close_file,
    nullptr,  // close_old: an open file can be renamed
    exchange,
    nullptr,  // replace: exchange and link do it better
    link, rename, rename_new, remove, is_old, shown, release, set_error,
    start_flush, flush, flush_folder,
    true,
};

}  // namespace vornak
