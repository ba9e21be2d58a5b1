#pragma once

// The calls to the system that the Linux platform makes, each through a wrapper that the test
// build's seam (system/fault.h) can make fail: it then returns what the call returns on a
// failure, with EIO in errno. The same names and arguments as the system's, so that the code
// reads as if it called them; the seam knows each by the name that its report gives and the
// fault sweep's rules match ("open", "rename", "fsync folder"). Without VORNAK_FAULTS the
// wrappers are the calls.
//
// Outside the seam, called directly where they are, stay only the calls whose failure a run
// cannot notice or loses nothing by: the start-up's look at the standard descriptors and the
// /dev/null that holds a closed one's place, the signals, the clock and the process's number,
// the advice that takes the buffers' pages at once (take_pages()),
// the readlink of /proc that names a folder in a message, the seam's own report, and the close
// of a descriptor that only names a folder (close_quietly()).

#include <cerrno>
#include <cstddef>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "system/fault.h"

namespace vornak::posix {

/// openat(2), known to the seam as "open".
inline int openat(int dir, const char* name, int flags, mode_t mode) {
  if (injected_fault("open"))
    return -1;
  return ::openat(dir, name, flags, mode);
}

/// close(2); the descriptor is gone even where it fails.
inline int close(int fd) {
  // The kernel lets go of a descriptor even when its close reports a failure; a test fault
  // must too, or a second close could close another file that took its number.
  if (injected_fault("close")) {
    ::close(fd);
    errno = EIO;
    return -1;
  }
  return ::close(fd);
}

/// Closes a descriptor that holds nothing the run wrote (a folder's), outside the seam: its
/// close cannot lose a byte, so the seam counts only the closes that can.
inline void close_quietly(int fd) {
  static_cast<void>(::close(fd));
}

/// fstat(2).
inline int fstat(int fd, struct stat* status) {
  if (injected_fault("fstat"))
    return -1;
  return ::fstat(fd, status);
}

/// fstatat(2).
inline int fstatat(int dir, const char* name, struct stat* status, int flags) {
  if (injected_fault("fstatat"))
    return -1;
  return ::fstatat(dir, name, status, flags);
}

/// readlinkat(2), known to the seam as "readlink".
inline ssize_t readlinkat(int dir, const char* name, char* target, std::size_t size) {
  if (injected_fault("readlink"))
    return -1;
  return ::readlinkat(dir, name, target, size);
}

/// renameat2(2), known to the seam as "rename"; no exchange where VORNAK_LACKS says so.
inline int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  // The kernel's answer where a file system cannot exchange two names.
  if ((flags & RENAME_EXCHANGE) != 0 && lacks("exchange")) {
    errno = EINVAL;
    return -1;
  }
  if (injected_fault("rename"))
    return -1;
  return ::renameat2(from_dir, from, to_dir, to, flags);
}

/// linkat(2), known to the seam as "link"; no link where VORNAK_LACKS says so.
inline int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  if (injected_fault("link"))
    return -1;
  // FAT's answer: it has no links.
  if (lacks("link")) {
    errno = EPERM;
    return -1;
  }
  return ::linkat(from_dir, from, to_dir, to, flags);
}

/// unlinkat(2), known to the seam as "unlink".
inline int unlinkat(int dir, const char* name, int flags) {
  if (injected_fault("unlink"))
    return -1;
  return ::unlinkat(dir, name, flags);
}

/// unlink(2).
inline int unlink(const char* name) {
  if (injected_fault("unlink"))
    return -1;
  return ::unlink(name);
}

/// chdir(2).
inline int chdir(const char* name) {
  if (injected_fault("chdir"))
    return -1;
  return ::chdir(name);
}

/// fchmod(2).
inline int fchmod(int fd, mode_t mode) {
  if (injected_fault("fchmod"))
    return -1;
  return ::fchmod(fd, mode);
}

/// fchown(2).
inline int fchown(int fd, uid_t owner, gid_t group) {
  if (injected_fault("fchown"))
    return -1;
  return ::fchown(fd, owner, group);
}

/// flistxattr(2).
inline ssize_t flistxattr(int fd, char* names, std::size_t size) {
  if (injected_fault("flistxattr"))
    return -1;
  return ::flistxattr(fd, names, size);
}

/// fgetxattr(2).
inline ssize_t fgetxattr(int fd, const char* name, void* value, std::size_t size) {
  if (injected_fault("fgetxattr"))
    return -1;
  return ::fgetxattr(fd, name, value, size);
}

/// fsetxattr(2).
inline int fsetxattr(int fd, const char* name, const void* value, std::size_t size, int flags) {
  if (injected_fault("fsetxattr"))
    return -1;
  return ::fsetxattr(fd, name, value, size, flags);
}

/// fremovexattr(2).
inline int fremovexattr(int fd, const char* name) {
  if (injected_fault("fremovexattr"))
    return -1;
  return ::fremovexattr(fd, name);
}

/// ioctl's FS_IOC_GETFLAGS and FS_IOC_SETFLAGS, the inode flags that chattr sets.
inline int ioctl(int fd, unsigned long request, int* flags) {
  if (injected_fault("ioctl"))
    return -1;
  return ::ioctl(fd, request, flags);
}

/// fcntl's F_GETFL and F_SETFL, a descriptor's status flags.
inline int fcntl(int fd, int command, int flags = 0) {
  if (injected_fault("fcntl"))
    return -1;
  return ::fcntl(fd, command, flags);
}

/// fcntl's record locks, which the seam knows as "lock", and as "unlock" where `lock` lets go.
inline int fcntl(int fd, int command, struct flock* lock) {
  if (injected_fault(lock->l_type == F_UNLCK ? "unlock" : "lock"))
    return -1;
  return ::fcntl(fd, command, lock);
}

/// flock(2).
inline int flock(int fd, int operation) {
  if (injected_fault("flock"))
    return -1;
  return ::flock(fd, operation);
}

/// poll(2).
inline int poll(pollfd* fds, nfds_t count, int timeout) {
  if (injected_fault("poll"))
    return -1;
  return ::poll(fds, count, timeout);
}

/// read(2).
inline ssize_t read(int fd, void* bytes, std::size_t size) {
  if (injected_fault("read"))
    return -1;
  return ::read(fd, bytes, size);
}

/// write, which the seam knows as `call` ("write", "write standard output"); nullptr keeps it out of the seam.
inline ssize_t write(int fd, const void* bytes, std::size_t size, const char* call) {
  if (call != nullptr && injected_fault(call))
    return -1;
  return ::write(fd, bytes, size);
}

/// lseek(2).
inline off_t lseek(int fd, off_t offset, int from) {
  if (injected_fault("lseek"))
    return -1;
  return ::lseek(fd, offset, from);
}

/// ftruncate(2).
inline int ftruncate(int fd, off_t length) {
  if (injected_fault("ftruncate"))
    return -1;
  return ::ftruncate(fd, length);
}

/// sync_file_range(2).
inline int sync_file_range(int fd, off_t from, off_t size, unsigned flags) {
  if (injected_fault("sync_file_range"))
    return -1;
  return ::sync_file_range(fd, from, size, flags);
}

/// fdatasync(2).
inline int fdatasync(int fd) {
  if (injected_fault("fdatasync"))
    return -1;
  return ::fdatasync(fd);
}

/// fsync, which the seam knows as `call`: the tool flushes only a folder's names with it ("fsync folder").
inline int fsync(int fd, const char* call) {
  if (injected_fault(call))
    return -1;
  return ::fsync(fd);
}

}  // namespace vornak::posix
