// Linux and other POSIX systems: the files, on plain descriptors. Each call to the system goes
// through one small wrapper here, which the test build can make fail.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "system/fault.h"
#include "system/files.h"
#include "system/posix.h"

namespace vornak {

namespace {

int fd(File file) {
  return static_cast<int>(file.handle);
}

/// Fails the call as an input/output error where the test build says so.
bool fault(const char* call) {
  if (!injected_fault(call))
    return false;
  errno = EIO;
  return true;
}

/// Opens `name` (in `dir`) with `flags`, again after a signal that asks no stop.
int open_at(int dir, const char* name, int flags, mode_t mode = 0666) {
  for (;;) {
    if (fault("open"))
      return -1;
    const int opened = ::openat(dir, name, flags, mode);
    if (opened >= 0 || errno != EINTR || stop_requested())
      return opened;
  }
}

bool status_of(int of, struct stat& status) {
  return !fault("fstat") && ::fstat(of, &status) == 0;
}

bool status_at(int dir, const char* name, struct stat& status, int flags) {
  return !fault("fstatat") && ::fstatat(dir, name, &status, flags) == 0;
}

bool is_regular(int of, struct stat& status) {
  return status_of(of, status) && S_ISREG(status.st_mode);
}

/// True when the two are one file.
bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Clears O_NONBLOCK, which was wanted for the open only.
bool blocking(int of) {
  if (fault("fcntl"))
    return false;
  const int flags = ::fcntl(of, F_GETFL);
  return flags != -1 && ::fcntl(of, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

/// Opens `name` for writing only, without waiting for a FIFO's reader.
int open_write_only(const char* name, int extra) {
  return open_at(AT_FDCWD, name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | extra);
}

/// The names of one replacement: the folder of the file the output's name finally leads to, and that file's, the new file's and (where the old file is moved aside rather than exchanged) the old file's names in it.
struct Record {
  bool used = false;
  int dir = AT_FDCWD;
  char final_name[NAME_MAX + 1];
  char new_name[NAME_MAX + 1];
  char aside_name[NAME_MAX + 1];
  bool exchanged = false;  ///< the old file stands under `new_name`
  bool linked = false;     ///< the old file has a second name, `aside_name`, or was moved there
};

Record records[8];

void close_dir(int dir) {
  if (dir != AT_FDCWD)
    ::close(dir);
}

/// Follows the links of `name` to the file it finally leads to, as a folder and a name in it, without building a path that could outgrow PATH_MAX.
bool final_place(const char* name, Record& record) {
  static char current[PATH_MAX];
  static char target[PATH_MAX];
  if (std::strlen(name) >= sizeof current)
    return false;
  std::strcpy(current, name);
  int dir = AT_FDCWD;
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
      close_dir(dir);
      if (folder < 0)
        return false;
      dir = folder;
      ++base;
    } else {
      base = current;
    }
    if (std::strlen(base) > NAME_MAX) {
      close_dir(dir);
      errno = ENAMETOOLONG;
      return false;
    }
    if (fault("readlink")) {
      close_dir(dir);
      return false;
    }
    const ssize_t length = ::readlinkat(dir, base, target, sizeof target - 1);
    if (length < 0) {
      if (errno != EINVAL) {
        close_dir(dir);
        return false;
      }
      record.dir = dir;
      std::strcpy(record.final_name, base);
      return true;
    }
    target[length] = '\0';
    // A relative target is read from the link's folder, which `dir` now is.
    std::memmove(current, target, static_cast<std::size_t>(length) + 1);
  }
  close_dir(dir);
  errno = ELOOP;
  return false;
}

/// Makes a new file ".NAME.XXXXXX" beside the final file, mode 0600 until the old mode is copied.
int make_new_file(Record& record) {
  static unsigned long counter = 0;
  const std::size_t base = std::strlen(record.final_name);
  if (base + 9 > NAME_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(::getpid()) << 16) ^
                        (++counter * 2654435761UL);
    record.new_name[0] = '.';
    std::memcpy(record.new_name + 1, record.final_name, base);
    char* at = record.new_name + 1 + base;
    *at++ = '.';
    for (int digit = 0; digit < 6; ++digit, mix /= 36)
      *at++ = "0123456789abcdefghijklmnopqrstuvwxyz"[mix % 36];
    *at = '\0';
    const int made = open_at(record.dir, record.new_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made >= 0 || errno != EEXIST)
      return made;
  }
  return -1;
}

/// Copies every extended attribute of `from` to `to`; false when one cannot be read or given.
bool copy_attributes(int from, int to) {
  static char names[4096];
  static char value[4096];
  if (fault("flistxattr"))
    return false;
  const ssize_t length = ::flistxattr(from, names, sizeof names);
  if (length < 0)
    return errno == ENOTSUP;
  for (const char* name = names; name < names + length; name += std::strlen(name) + 1) {
    // The new file gets the folder's security label, which a run may not set by hand.
    if (std::strcmp(name, "security.selinux") == 0)
      continue;
    if (fault("fgetxattr"))
      return false;
    const ssize_t size = ::fgetxattr(from, name, value, sizeof value);
    if (size < 0 || fault("fsetxattr") || ::fsetxattr(to, name, value, static_cast<std::size_t>(size), 0) != 0)
      return false;
  }
  return true;
}

/// The record's new file made like the old file `output` in owner, mode and attributes; the reason to write in place instead where it cannot be.
InPlace make_like(Record& record, int output, const struct stat& status, int& made) {
  made = make_new_file(record);
  if (made < 0)
    return errno == EACCES || errno == EPERM || errno == EROFS ? InPlace::folder : InPlace::no;
  InPlace why = InPlace::no;
  // Owner and group first: a change of owner clears the set-user-ID and set-group-ID bits. The
  // new file's own are asked, not the run's: a set-group-ID folder gives its group to new files.
  struct stat fresh {};
  const bool owner_kept = (status_of(made, fresh) && fresh.st_uid == status.st_uid && fresh.st_gid == status.st_gid) ||
                          (!fault("fchown") && ::fchown(made, status.st_uid, status.st_gid) == 0);
  if (!owner_kept || fault("fchmod") || ::fchmod(made, status.st_mode & 07777) != 0) {
    why = InPlace::owner;
  } else if (!copy_attributes(output, made)) {
    why = InPlace::access_list;
  }
  if (why != InPlace::no) {
    ::close(made);
    ::unlinkat(record.dir, record.new_name, 0);
    made = -1;
  }
  return why;
}

/// Renames `from` to `to` in `dir`, or exchanges the two where `flags` says RENAME_EXCHANGE.
bool rename_in(int dir, const char* from, const char* to, unsigned flags) {
  if (fault("rename"))
    return false;
  if (flags == RENAME_EXCHANGE && lacks("exchange")) {
    errno = EINVAL;
    return false;
  }
  return ::renameat2(dir, from, dir, to, flags) == 0;
}

/// Gives the old file `aside_name` beside it, as a second name where the file system has links, else as its only name.
bool move_aside(Record& record) {
  std::strcpy(record.aside_name, record.new_name);
  const std::size_t length = std::strlen(record.aside_name);
  if (length + 4 > NAME_MAX) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(record.aside_name + length, ".old");
  if (fault("link"))
    return false;
  if (lacks("link")) {
    errno = EPERM;
  } else if (::linkat(record.dir, record.final_name, record.dir, record.aside_name, 0) == 0) {
    return true;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
    return false;
  // FAT and the like: for a moment the name leads nowhere, but never to half a file.
  return rename_in(record.dir, record.final_name, record.aside_name, 0);
}

}  // namespace

int last_error() {
  return errno;
}

bool open_list(const char* name, File& list) {
  // No controlling terminal from a terminal named as the list; no wait for a FIFO's writer
  // before the run knows whether the FIFO is one of its outputs.
  const int opened = open_at(AT_FDCWD, name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0)
    return false;
  list.handle = opened;
  struct stat status {};
  if (!status_of(opened, status))
    return false;
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return false;
  }
  return S_ISFIFO(status.st_mode) || blocking(opened);
}

bool wait_for_list(const char* name, File& list) {
  struct stat status {};
  if (!status_of(fd(list), status))
    return false;
  if (!S_ISFIFO(status.st_mode))
    return true;
  // Opened again, this time waiting for a writer: read from the first descriptor, a FIFO that
  // nobody has opened yet would look like an empty list.
  const int opened = open_at(AT_FDCWD, name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (opened < 0)
    return false;
  struct stat reopened {};
  if (!status_of(opened, reopened) || !same_inode(reopened, status)) {
    ::close(opened);
    return false;
  }
  close_file(list);
  list.handle = opened;
  return true;
}

long read_list(File list, char* bytes, std::size_t size) {
  for (;;) {
    if (fault("read"))
      return -1;
    const ssize_t got = ::read(fd(list), bytes, size);
    if (got >= 0 || errno != EINTR || stop_requested())
      return got < 0 ? -1 : static_cast<long>(got);
  }
}

bool is_list(File list, const char* /*list_name*/, const char* name) {
  // From the open list, not its name, so that links, other spellings, FIFOs and devices count.
  return names_file(name, list);
}

bool open_output(const char* name, File& output, bool& created) {
  // Non-blocking only for the open: a FIFO that nobody reads fails at once (ENXIO) instead of
  // hanging the run with its other outputs open.
  int opened = -1;
  // A name that is missing and then there again is another run's doing; a few rounds settle it.
  for (int round = 0; round < 8; ++round) {
    created = false;
    opened = open_write_only(name, 0);
    if (opened >= 0 || errno != ENOENT)
      break;
    created = true;
    opened = open_write_only(name, O_CREAT | O_EXCL);
    if (opened >= 0 || errno != EEXIST)
      break;
    // A link that leads to no file: it is there, and nothing can be opened through it.
    struct stat link {};
    if (status_at(AT_FDCWD, name, link, AT_SYMLINK_NOFOLLOW) && S_ISLNK(link.st_mode)) {
      errno = ENOENT;
      break;
    }
  }
  if (opened < 0)
    return false;
  output.handle = opened;
  return blocking(opened);
}

bool same_regular_file(File a, File b) {
  struct stat first {};
  struct stat second {};
  return is_regular(fd(a), first) && is_regular(fd(b), second) && same_inode(first, second);
}

bool standard_stream_is(bool error, const char* name) {
  struct stat named {};
  struct stat stream {};
  return status_at(AT_FDCWD, name, named, 0) && status_of(error ? STDERR_FILENO : STDOUT_FILENO, stream) &&
         (S_ISREG(named.st_mode) || S_ISFIFO(named.st_mode)) && same_inode(named, stream);
}

Lock lock_file(File output, bool wait) {
  // fcntl locks, not flock: they hold across NFS too. Devices and pipes are not shared files.
  struct stat status {};
  if (!is_regular(fd(output), status))
    return Lock::held;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (;;) {
    if (fault("lock"))
      return Lock::unavailable;
    if (::fcntl(fd(output), wait ? F_SETLKW : F_SETLK, &whole) == 0)
      return Lock::held;
    if (stop_requested())
      return Lock::interrupted;
    if (!wait && (errno == EAGAIN || errno == EACCES))
      return Lock::busy;
    // ENOLCK (NFS without a lock manager), EOPNOTSUPP and the like: no lock to be had.
    if (errno != EINTR)
      return Lock::unavailable;
  }
}

void unlock_file(File output) {
  struct flock whole {};
  whole.l_type = F_UNLCK;
  whole.l_whence = SEEK_SET;
  if (!fault("unlock"))
    ::fcntl(fd(output), F_SETLK, &whole);
}

Identity identity_of(File file) {
  struct stat status {};
  if (!status_of(fd(file), status))
    return {};
  return {static_cast<std::uint64_t>(status.st_dev), 0, static_cast<std::uint64_t>(status.st_ino)};
}

bool names_file(const char* name, File file) {
  struct stat opened {};
  struct stat named {};
  return status_of(fd(file), opened) && status_at(AT_FDCWD, name, named, 0) && same_inode(opened, named);
}

void remove_created(const char* name, File& file) {
  if (names_file(name, file) && !fault("unlink"))
    ::unlink(name);
  close_file(file);
}

bool begin_replacement(const char* name, File output, Replacement& replacement) {
  replacement = {output, InPlace::no, -1, false};
  struct stat status {};
  if (!status_of(fd(output), status))
    return false;
  // A device, a FIFO or a file with other names would not be the same file after a rename.
  if (!S_ISREG(status.st_mode)) {
    replacement.in_place = InPlace::not_regular;
    return true;
  }
  if (status.st_nlink != 1) {
    replacement.in_place = InPlace::other_names;
    return true;
  }
  // A rename would drop an access control list.
  if (!fault("fgetxattr") && ::fgetxattr(fd(output), "system.posix_acl_access", nullptr, 0) > 0) {
    replacement.in_place = InPlace::access_list;
    return true;
  }
  int slot = 0;
  while (slot < 8 && records[slot].used)
    ++slot;
  if (slot == 8)
    return false;
  Record& record = records[slot];
  record = {};
  // Beside the file that a link finally leads to, so that the link stays a link.
  if (!final_place(name, record))
    return false;
  struct stat final_status {};
  const bool found = status_at(record.dir, record.final_name, final_status, AT_SYMLINK_NOFOLLOW);
  if (!found || !same_inode(final_status, status)) {
    // Where the name led elsewhere, errno still holds the EINVAL by which readlinkat said the
    // last name was no link: the reason is that the file moved.
    const int error = found ? ESTALE : errno;
    close_dir(record.dir);
    errno = error;
    return false;
  }
  int made = -1;
  const InPlace why = make_like(record, fd(output), status, made);
  if (made < 0) {
    close_dir(record.dir);
    replacement.in_place = why;
    return why != InPlace::no;
  }
  record.used = true;
  replacement = {File{made}, InPlace::no, slot, false};
  return true;
}

bool can_put_in_place(const char* /*name*/, const Replacement& /*replacement*/) {
  // A rename asks nothing of the file it replaces, only of the folder, which took the new file.
  return true;
}

bool put_in_place(const char* /*name*/, File& /*output*/, Replacement& replacement) {
  Record& record = records[replacement.record];
  // Exchanged, the old file waits under the new file's name until every output is in place.
  if (rename_in(record.dir, record.new_name, record.final_name, RENAME_EXCHANGE)) {
    record.exchanged = true;
  } else {
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      return false;
    // A file system without exchange: the old file keeps a second name until the end.
    if (!move_aside(record))
      return false;
    if (!rename_in(record.dir, record.new_name, record.final_name, 0)) {
      const int error = errno;
      struct stat left {};
      // Moved rather than linked: it goes back.
      if (!status_at(record.dir, record.final_name, left, AT_SYMLINK_NOFOLLOW)) {
        rename_in(record.dir, record.aside_name, record.final_name, 0);
      } else {
        ::unlinkat(record.dir, record.aside_name, 0);
      }
      errno = error;
      return false;
    }
    record.linked = true;
  }
  replacement.placed = true;
  return true;
}

bool put_back(const char* /*name*/, Replacement& replacement) {
  Record& record = records[replacement.record];
  bool back = false;
  if (record.exchanged) {
    back = rename_in(record.dir, record.new_name, record.final_name, RENAME_EXCHANGE);
    record.exchanged = !back;
  } else if (record.linked) {
    back = rename_in(record.dir, record.aside_name, record.final_name, 0);
    record.linked = !back;
  }
  replacement.placed = !back;
  return back;
}

void settle(Replacement& replacement) {
  Record& record = records[replacement.record];
  if (record.exchanged && !fault("unlink"))
    ::unlinkat(record.dir, record.new_name, 0);
  if (record.linked && !fault("unlink"))
    ::unlinkat(record.dir, record.aside_name, 0);
  close_dir(record.dir);
  record = {};
  replacement.record = -1;
}

void drop_replacement(Replacement& replacement) {
  if (replacement.record < 0)
    return;
  Record& record = records[replacement.record];
  if (replacement.file.is_open())
    close_file(replacement.file);
  // After a put_back() the new file stands at its own name again.
  if (!replacement.placed && !fault("unlink"))
    ::unlinkat(record.dir, record.new_name, 0);
  close_dir(record.dir);
  record = {};
  replacement.record = -1;
}

bool cut_file(File output, std::uint64_t length) {
  struct stat status {};
  if (!status_of(fd(output), status))
    return false;
  return !S_ISREG(status.st_mode) || (!fault("ftruncate") && ::ftruncate(fd(output), static_cast<off_t>(length)) == 0);
}

bool write_file(File output, const char* bytes, std::size_t size) {
  return write_fd(fd(output), bytes, size, "write");
}

bool rewind_file(File output) {
  return !fault("lseek") && ::lseek(fd(output), 0, SEEK_SET) == 0;
}

bool close_file(File& file) {
  if (!file.is_open())
    return true;
  const int closing = fd(file);
  file.handle = -1;
  // The descriptor is gone either way: a second close could close another run's file.
  if (fault("close")) {
    ::close(closing);
    errno = EIO;
    return false;
  }
  return ::close(closing) == 0;
}

}  // namespace vornak
