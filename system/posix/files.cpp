// Linux and other POSIX systems: the files, on plain descriptors. Each call to the system goes
// through its wrapper in calls.h, which the test build can make fail.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/files.h"
#include "system/posix/calls.h"
#include "system/posix/posix.h"

namespace vornak {

namespace {

int fd(File file) {
  return static_cast<int>(file.handle);
}

bool is_regular(int of) {
  Kind kind;
  return kind_of(of, kind) && S_ISREG(kind.type);
}

/// The descriptors whose kind is kept: more than a run opens (a descriptor beyond is asked each time).
// Few enough that the table stays within the data section's one page (see posix.h).
constexpr int kept_kinds = 16;

/// What kept_status() knows, by descriptor; a mode of 0 for none.
[[gnu::section(".data")]] struct stat statuses[kept_kinds];

/// The name that names_file() found to be no link to the file of each descriptor; nullptr for none.
[[gnu::section(".data")]] const char* plain_names[kept_kinds];

/// The current folder's descriptor that lock_folder() opened; -1 for none.
int folder_fd = -1;

/// True when `of` is a descriptor whose status is kept.
bool kept(int of) {
  return of >= 0 && of < kept_kinds;
}

/// Clears O_NONBLOCK, which was wanted for the open only.
bool blocking(int of) {
  const int flags = posix::fcntl(of, F_GETFL);
  return flags != -1 && posix::fcntl(of, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

/// Clears O_NONBLOCK where it would change what the output's writes do: a plain file ignores it.
bool blocking_output(int of) {
  Kind kind;
  if (!kind_of(of, kind))
    return false;
  return S_ISREG(kind.type) || blocking(of);
}

/// Opens `name` for writing only, without waiting for a FIFO's reader.
int open_write_only(const char* name, int extra) {
  return open_at(AT_FDCWD, name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | extra);
}

}  // namespace

int open_at(int dir, const char* name, int flags, mode_t mode) {
  for (;;) {
    const int opened = posix::openat(dir, name, flags, mode);
    if (opened >= 0 || errno != EINTR || stop_requested())
      return opened;
  }
}

bool kept_status(int of, struct stat& status) {
  if (kept(of) && statuses[of].st_mode != 0) {
    status = statuses[of];
    return true;
  }
  if (posix::fstat(of, &status) != 0)
    return false;
  if (kept(of))
    statuses[of] = status;
  return true;
}

bool kind_of(int of, Kind& kind) {
  struct stat status {};
  if (!kept_status(of, status))
    return false;
  kind = {status.st_dev, status.st_ino, static_cast<mode_t>(status.st_mode & S_IFMT)};
  return true;
}

bool named_plainly(int of, const char* name) {
  return kept(of) && plain_names[of] != nullptr && std::strcmp(plain_names[of], name) == 0;
}

int current_folder() {
  return folder_fd;
}

void forget_kind(int of) {
  if (kept(of)) {
    statuses[of] = {};
    plain_names[of] = nullptr;
  }
  if (of == folder_fd)
    folder_fd = -1;
}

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
  Kind kind;
  if (!kind_of(opened, kind))
    return false;
  if (S_ISDIR(kind.type)) {
    errno = EISDIR;
    return false;
  }
  // A plain file's reads ignore O_NONBLOCK; a FIFO's keep it until wait_for_list().
  return S_ISFIFO(kind.type) || S_ISREG(kind.type) || blocking(opened);
}

bool open_standard_input(File& list) {
  // The /dev/null that holds a closed standard input's place would read as an empty list.
  if (closed_at_start_up(STDIN_FILENO)) {
    errno = EBADF;
    return false;
  }
  struct stat status {};
  if (posix::fstat(STDIN_FILENO, &status) != 0)
    return false;
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return false;
  }
  list.handle = STDIN_FILENO;
  return true;
}

bool change_folder(const char* name) {
  return posix::chdir(name) == 0;
}

bool give_folder_back() {
  // The current folder is the process's own and ends with it: there is nothing to give back.
  return true;
}

bool wait_for_list(File list) {
  Kind status;
  if (!kind_of(fd(list), status))
    return false;
  if (!S_ISFIFO(status.type))
    return true;
  // Waited for on the one descriptor until a writer has come: a FIFO that nobody has opened yet
  // would read as an empty list, and a second open by name would miss a writer that came, wrote
  // and went meanwhile, whose bytes and end wait on this one.
  pollfd arrival{fd(list), POLLIN, 0};
  for (;;) {
    const int ready = posix::poll(&arrival, 1, -1);
    if (ready > 0)
      return blocking(fd(list));
    if (stop_requested() || (ready < 0 && errno != EINTR))
      return false;
  }
}

long read_list(File list, char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t got = posix::read(fd(list), bytes, size);
    if (got >= 0 || errno != EINTR || stop_requested())
      return got < 0 ? -1 : static_cast<long>(got);
  }
}

bool is_list(File list, const char* name) {
  // From the open list, not its name, so that links, other spellings, FIFOs and devices count.
  return names_file(name, list);
}

bool open_output(const char* name, File& output) {
  // Non-blocking only for the open: a FIFO that nobody reads fails at once (ENXIO) instead of
  // hanging the run with its other outputs open.
  int opened = -1;
  // A name that is missing and then there again is another run's doing; a few rounds settle it.
  for (int round = 0; round < 8 && opened < 0; ++round) {
    opened = open_write_only(name, 0);
    if (opened >= 0 || errno != ENOENT)
      break;
    struct stat link {};
    if (posix::fstatat(AT_FDCWD, name, &link, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT;
    // A link that leads to no file: it is there, and nothing can be opened through it.
    if (S_ISLNK(link.st_mode)) {
      errno = ENOENT;
      return false;
    }
  }
  if (opened < 0)
    return false;
  output.handle = opened;
  return blocking_output(opened);
}

bool create_output(const char* name, File& output) {
  const int opened = open_write_only(name, O_CREAT | O_EXCL);
  if (opened < 0)
    return false;
  output.handle = opened;
  return blocking_output(opened);
}

bool name_is_free(const char* name) {
  struct stat link {};
  return posix::fstatat(AT_FDCWD, name, &link, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
}

bool same_regular_file(File a, File b) {
  Kind first;
  Kind second;
  return kind_of(fd(a), first) && S_ISREG(first.type) && kind_of(fd(b), second) && S_ISREG(second.type) &&
         same_inode(first, second);
}

bool standard_stream_is(bool error, const char* name) {
  // A stream that is no plain file or FIFO is none of the files a name can be said to be:
  // the name is not asked then.
  Kind stream;
  struct stat named {};
  return kind_of(error ? STDERR_FILENO : STDOUT_FILENO, stream) && (S_ISREG(stream.type) || S_ISFIFO(stream.type)) &&
         posix::fstatat(AT_FDCWD, name, &named, 0) == 0 && same_inode(named, stream);
}

bool standard_stream_is_list(bool error, File list) {
  Kind opened;
  Kind stream;
  return kind_of(fd(list), opened) && kind_of(error ? STDERR_FILENO : STDOUT_FILENO, stream) &&
         (S_ISREG(opened.type) || S_ISFIFO(opened.type)) && same_inode(opened, stream);
}

Lock lock_file(File output, bool wait) {
  // fcntl locks, not flock: they hold across NFS too. Devices and pipes are not shared files.
  if (!is_regular(fd(output)))
    return Lock::held;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (;;) {
    if (posix::fcntl(fd(output), wait ? F_SETLKW : F_SETLK, &whole) == 0)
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

Lock lock_folder(File& folder, bool wait) {
  // flock, which a folder takes where fcntl's locks need a file open for writing. A folder the
  // run may not read, or a file system without flock (NFS emulates it with fcntl's), has none.
  if (!folder.is_open()) {
    const int opened = open_at(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
      return Lock::unavailable;
    folder.handle = opened;
    folder_fd = opened;
  }
  for (;;) {
    if (posix::flock(fd(folder), LOCK_EX | (wait ? 0 : LOCK_NB)) == 0)
      return Lock::held;
    if (stop_requested())
      return Lock::interrupted;
    if (!wait && errno == EWOULDBLOCK)
      return Lock::busy;
    if (errno != EINTR)
      return Lock::unavailable;
  }
}

void unlock_file(File output) {
  struct flock whole {};
  whole.l_type = F_UNLCK;
  whole.l_whence = SEEK_SET;
  posix::fcntl(fd(output), F_SETLK, &whole);
}

Identity identity_of(File file) {
  Kind kind;
  if (!kind_of(fd(file), kind))
    return {};
  return {static_cast<std::uint64_t>(kind.device), 0, static_cast<std::uint64_t>(kind.inode)};
}

bool names_file(const char* name, File file) {
  Kind opened;
  struct stat named {};
  if (!kind_of(fd(file), opened) || posix::fstatat(AT_FDCWD, name, &named, AT_SYMLINK_NOFOLLOW) != 0)
    return false;
  // A name that is no link is asked once, and the examination of the old file takes the answer;
  // one that is a link is followed.
  const bool link = S_ISLNK(named.st_mode);
  if (link && posix::fstatat(AT_FDCWD, name, &named, 0) != 0)
    return false;
  const bool same = same_inode(named, opened);
  // Asked after the lock was taken: what the examination then reads is no older.
  if (same && kept(fd(file))) {
    statuses[fd(file)] = named;
    plain_names[fd(file)] = link ? nullptr : name;
  }
  return same;
}

void remove_created(const char* name, File& file) {
  if (names_file(name, file))
    posix::unlink(name);
  close_file(file);
}

bool cut_file(File output, std::uint64_t length) {
  Kind kind;
  if (!kind_of(fd(output), kind))
    return false;
  return !S_ISREG(kind.type) || posix::ftruncate(fd(output), static_cast<off_t>(length)) == 0;
}

std::size_t write_some(File to, const char* bytes, std::size_t size, const char* call) {
  return write_fd(fd(to), bytes, size, call);
}

bool rewind_file(File output) {
  return posix::lseek(fd(output), 0, SEEK_SET) == 0;
}

bool close_file(File& file) {
  if (!file.is_open())
    return true;
  const int closing = fd(file);
  file.handle = -1;
  forget_kind(closing);
  // The descriptor is gone either way: a second close could close another run's file.
  return posix::close(closing) == 0;
}

}  // namespace vornak
