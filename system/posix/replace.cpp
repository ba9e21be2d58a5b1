// Linux and other POSIX systems: the primitives under the replacement of an output, in the
// folder of the file the output's name finally leads to, each one call to the system through
// calls.h but for examine() and flush_folder(), which say why not; what a file is besides its
// bytes is given in likeness.cpp. The new file is ".NAME.XXXXXX" beside the old one, the old
// file's aside name that with ".old".

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/posix/calls.h"
#include "system/posix/likeness.h"
#include "system/posix/posix.h"
#include "system/posix/primitives.h"

namespace vornak {

namespace primitive {

namespace {

/// The name that `role` stands for in `replacement`, with `number` as the role's own number,
/// built in one of three buffers, so that a call may take two names at once.
const char* name_of(const Replacement& replacement, Role role, NameNumber number) {
  static char names[3][NAME_MAX + 1];
  if (role == Role::output)
    return replacement.target.name;
  char* const name = names[static_cast<int>(role)];
  const std::size_t base = std::strlen(replacement.target.name);
  name[0] = '.';
  std::memcpy(name + 1, replacement.target.name, base);
  char* at = name + 1 + base;
  *at++ = '.';
  // The aside name is the new file's with a suffix: it keeps the new file's number.
  std::uint64_t mix = role == Role::fresh ? number : replacement.fresh_number;
  for (int digit = 0; digit < 6; ++digit, mix /= 36)
    *at++ = "0123456789abcdefghijklmnopqrstuvwxyz"[mix % 36];
  if (role == Role::aside) {
    std::memcpy(at, ".old", 4);
    at += 4;
    if (number > 0)
      at += std::snprintf(at, 8, "%u", static_cast<unsigned>(number % 1000000));
  }
  *at = '\0';
  return name;
}

/// The name that `role` stands for in `replacement`, with the number it has for the role now.
const char* name_of(const Replacement& replacement, Role role) {
  return name_of(replacement, role, role == Role::aside ? replacement.aside_number : replacement.fresh_number);
}

/// Room a name needs beyond the output's: the point, the random part and the aside suffix.
constexpr std::size_t name_room = 1 + 1 + 6 + 4 + 6;

int folder_of(const Replacement& replacement) {
  return replacement.target.folder;
}

void close_folder(int& folder) {
  if (folder >= 0)
    posix::close_quietly(folder);
  folder = -1;
}

/// Follows the links of `name` to the file it finally leads to, as a folder and a name in it,
/// without building a path that could outgrow PATH_MAX.
bool final_target(const char* name, Target& target) {
  static char current[PATH_MAX];
  static char leads_to[PATH_MAX];
  if (std::strlen(name) >= sizeof current) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(current, name);
  int dir = AT_FDCWD;
  const auto give_up = [&dir](int error) {
    if (dir != AT_FDCWD)
      posix::close_quietly(dir);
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
        posix::close_quietly(dir);
      dir = folder;
      ++base;
    } else {
      base = current;
    }
    if (std::strlen(base) + name_room > NAME_MAX)
      return give_up(ENAMETOOLONG);
    const ssize_t length = posix::readlinkat(dir, base, leads_to, sizeof leads_to - 1);
    if (length < 0) {
      if (errno != EINVAL)
        return give_up(errno);
      target.folder = dir;
      std::strcpy(target.name, base);
      return true;
    }
    leads_to[length] = '\0';
    // A relative target is read from the link's folder, which `dir` now is.
    std::memmove(current, leads_to, static_cast<std::size_t>(length) + 1);
  }
  return give_up(ELOOP);
}

/// The folder of `target` open for a question that a descriptor which only names it cannot take;
/// -1, with the reason, when it cannot be opened.
// The current folder is open already where the run holds its lock: it is not opened again.
int open_folder(const Target& target) {
  const int held = target.folder == AT_FDCWD ? current_folder() : -1;
  return held >= 0 ? held : open_at(target.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

/// Closes what open_folder() opened, the run's lock left held.
void close_opened_folder(int folder) {
  if (folder != current_folder())
    posix::close_quietly(folder);
}

/// True when the folder keeps every name it holds (append-only or immutable): no new file could
/// take an old one's place there, and none may be left behind.
bool fixed_folder(const Target& target) {
  // The current folder, where every output not behind a link is, is asked once a run.
  static int current = -1;  // 1 fixed, 0 not, -1 not yet known
  const bool here = target.folder == AT_FDCWD;
  if (here && current >= 0)
    return current == 1;
  const int folder = open_folder(target);
  if (folder < 0)
    return false;
  int flags = 0;
  const bool asked = posix::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0;
  // A file system without the flags has none to tell, every time it is asked.
  const bool known = asked || errno == ENOTTY || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EINVAL;
  close_opened_folder(folder);
  const bool fixed = asked && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
  if (here && known)
    current = fixed ? 1 : 0;
  return fixed;
}

/// Finds the folder and the name of the file that `name` finally leads to, in `target`, and checks
/// that it is the old file `fd` of `status`, open as the run found it; false when it is not or
/// that cannot be told.
// Calls as the links decide: a look at the name where the check after the lock made none, and
// where it is a link, one readlinkat for each link on the way and one open for each folder.
bool find_target(const char* name, int fd, const struct stat& status, Target& target) {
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
      found = posix::fstatat(AT_FDCWD, name, &final_status, AT_SYMLINK_NOFOLLOW) == 0;
    }
    if (!found || !S_ISLNK(final_status.st_mode)) {
      target.folder = AT_FDCWD;
      std::strcpy(target.name, name);
    }
  }
  if (!plain || (found && S_ISLNK(final_status.st_mode))) {
    // Beside the file that a link finally leads to, so that the link stays a link.
    if (!final_target(name, target))
      return false;
    found = posix::fstatat(target.folder, target.name, &final_status, AT_SYMLINK_NOFOLLOW) == 0;
  }
  if (!found || !same_inode(final_status, status)) {
    // Where the name led elsewhere, errno still holds the EINVAL by which readlinkat said the
    // last name was no link: the reason is that the file moved.
    const int error = found ? ESTALE : errno;
    close_folder(target.folder);
    errno = error;
    return false;
  }
  target.device = status.st_dev;
  target.inode = status.st_ino;
  return true;
}

}  // namespace

// Several steps, each asked only where the one before leaves the question open: what the old
// file is, what it is besides its bytes (likeness.h), where its name finally leads, and whether
// that folder takes new files.
bool examine(const char* name, File output, Target& target, InPlace& why) {
  if (!output.is_open()) {
    // Nothing bears the name, which is in the current folder: no link leads elsewhere.
    target.folder = AT_FDCWD;
    std::strcpy(target.name, name);
    why = fixed_folder(target) ? InPlace::folder : InPlace::no;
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
    return keep_for_in_place(fd, status, target);
  }
  if (!learn_likeness(fd, status, target, why))
    return false;
  if (why != InPlace::no)
    return true;
  if (!find_target(name, fd, status, target))
    return false;
  why = fixed_folder(target) ? InPlace::folder : InPlace::no;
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

namespace {

Result result_of(bool done) {
  return done ? Result::done : errno == EEXIST ? Result::taken : Result::failed;
}

}  // namespace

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

namespace {

/// renameat2 of `from` to `to` in the folder, with `flags`.
bool rename_in(const Replacement& replacement, Role from, Role to, unsigned flags) {
  const int folder = folder_of(replacement);
  return posix::renameat2(folder, name_of(replacement, from), folder, name_of(replacement, to), flags) == 0;
}

}  // namespace

Result exchange(const Replacement& replacement) {
  if (rename_in(replacement, Role::fresh, Role::output, RENAME_EXCHANGE))
    return Result::done;
  return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? Result::unsupported : Result::failed;
}

Result link(const Replacement& replacement, Role from, Role to) {
  const int folder = folder_of(replacement);
  if (posix::linkat(folder, name_of(replacement, from), folder, name_of(replacement, to), 0) == 0)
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
  // A file system that cannot refuse to replace (NFS, and any without RENAME_NOREPLACE).
  return errno == EINVAL ? Result::unsupported : result_of(false);
}

Result remove(const Replacement& replacement, Role role) {
  return posix::unlinkat(folder_of(replacement), name_of(replacement, role), 0) == 0 ? Result::done : Result::failed;
}

bool is_old(const Replacement& replacement, Role role) {
  struct stat status {};
  if (posix::fstatat(folder_of(replacement), name_of(replacement, role), &status, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  if (status.st_dev == replacement.target.device && status.st_ino == replacement.target.inode)
    return true;
  errno = ESTALE;
  return false;
}

const char* shown(const Replacement& replacement, Role role, NameNumber number) {
  static char path[PATH_MAX + NAME_MAX + 2];
  const char* const name = name_of(replacement, role, number);
  if (replacement.target.folder == AT_FDCWD)
    return name;
  // The folder as the kernel names it: a link on the way there is no part of where the file is.
  // Outside the seam (see calls.h): where it fails, the message names the file by its name alone.
  char descriptor[32];
  std::snprintf(descriptor, sizeof descriptor, "/proc/self/fd/%d", replacement.target.folder);
  const ssize_t length = ::readlink(descriptor, path, PATH_MAX);
  if (length <= 0)
    return name;
  path[length] = '/';
  std::strcpy(path + length + 1, name);
  return path;
}

void release(Target& target) {
  close_folder(target.folder);
}

void set_error(int code) {
  errno = code;
}

namespace {

/// True for the error of a flush asked of a file or folder whose file system keeps nothing to flush.
bool nothing_to_flush(int error) {
  return error == EINVAL || error == ESPIPE || error == ENOSYS;
}

}  // namespace

bool start_flush(File file) {
  // What ext4's rename over a file does by itself, and an exchange or a link does not.
  return posix::sync_file_range(static_cast<int>(file.handle), 0, 0, SYNC_FILE_RANGE_WRITE) == 0 || nothing_to_flush(errno);
}

bool flush(File file) {
  // The data and the size; the rest of what the file is comes to the disk with the names that follow it.
  return posix::fdatasync(static_cast<int>(file.handle)) == 0 || nothing_to_flush(errno);
}

// Two calls where the folder was found through a link: the descriptor that only names it, which
// fsync does not take, is opened as the folder first.
bool flush_folder(const Target& target) {
  const int folder = open_folder(target);
  // A folder the run may not read cannot be asked.
  if (folder < 0)
    return errno == EACCES;
  const bool done = posix::fsync(folder, "fsync folder") == 0 || nothing_to_flush(errno);
  const int error = errno;
  close_opened_folder(folder);
  errno = error;
  return done;
}

}  // namespace primitive

}  // namespace vornak
