// Linux and other POSIX systems: plain descriptors, nothing from the C library's stdio.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "system/system.h"

namespace vornak {

namespace {

int fd(File file) {
  return static_cast<int>(file.handle);
}

bool write_fd(int to, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t wrote = ::write(to, bytes, size);
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0)
      return false;
    bytes += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

bool is_regular(int of, struct stat& status) {
  return ::fstat(of, &status) == 0 && S_ISREG(status.st_mode);
}

volatile std::sig_atomic_t stop_signal = 0;

void note_stop(int signal) {
  stop_signal = signal;
}

/// The new file of each output, and the path of the file its name finally leads to.
char new_path[4][PATH_MAX];
char final_path[4][PATH_MAX];

/// Opens `name` with `flags`, again after a signal that asks no stop.
int open_retrying(const char* name, int flags) {
  for (;;) {
    const int opened = ::open(name, flags, 0666);
    if (opened >= 0 || errno != EINTR || stop_signal != 0)
      return opened;
  }
}

/// Opens `name` for writing only, without waiting for a FIFO's reader.
int open_write_only(const char* name, int extra) {
  return open_retrying(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | extra);
}

/// True when the two are one file.
bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

Arguments start_up(int argc, char** argv) {
  // With a standard descriptor closed, the first file the run opens would take its number and
  // the messages would land in a setup file. A read-only /dev/null holds the place, so writes
  // to it fail and are noticed.
  for (int standard = 0; standard <= 2; ++standard) {
    if (::fcntl(standard, F_GETFD) == -1) {
      const int held = ::open("/dev/null", O_RDONLY);
      if (held != standard && held >= 0)
        ::close(held);
    }
  }
  // A pipe nobody reads and a file-size limit would kill the run with the files half written;
  // ignored, they fail the write that met them, which the run reports.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A request to stop is noted and the run cleans up first. No SA_RESTART: a wait for the list
  // or a lock ends at once. A signal the caller ignores (nohup, a background job) stays ignored.
  struct sigaction stop {};
  stop.sa_handler = note_stop;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
      ::sigaction(signal, &stop, nullptr);
  }
  return {argc > 1 ? argv[1] : nullptr, argc > 2 ? argv[2] : nullptr};
}

bool slash_asks_help() {
  return false;
}

bool messages_in_english() {
  return locale_is_english(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

bool stream_in_utf8(bool /*error*/) {
  // A terminal, a file or a pipe alike takes the locale's bytes.
  return locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

int last_error() {
  return errno;
}

std::string_view error_text(int code) {
  // The tool never sets a locale: the texts are the C library's English ones.
  return std::strerror(code);
}

bool write_standard_output(std::string_view bytes) {
  return write_fd(STDOUT_FILENO, bytes.data(), bytes.size());
}

void write_standard_error(std::string_view bytes) {
  write_fd(STDERR_FILENO, bytes.data(), bytes.size());
}

bool open_list(const char* name, File& list) {
  // No controlling terminal from a terminal named as the list; no wait for a FIFO's writer
  // before the run knows whether the FIFO is one of its outputs.
  const int opened = open_retrying(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0)
    return false;
  list.handle = opened;
  struct stat status {};
  if (::fstat(opened, &status) != 0)
    return false;
  if (S_ISDIR(status.st_mode)) {
    errno = EISDIR;
    return false;
  }
  const int flags = ::fcntl(opened, F_GETFL);
  return S_ISFIFO(status.st_mode) || (flags != -1 && ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != -1);
}

bool wait_for_list(const char* name, File& list) {
  struct stat status {};
  if (::fstat(fd(list), &status) != 0)
    return false;
  if (!S_ISFIFO(status.st_mode))
    return true;
  // Opened again, this time waiting for a writer: read from the first descriptor, a FIFO that
  // nobody has opened yet would look like an empty list.
  const int opened = open_retrying(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (opened < 0)
    return false;
  struct stat reopened {};
  if (::fstat(opened, &reopened) != 0 || !same_inode(reopened, status)) {
    ::close(opened);
    return false;
  }
  ::close(fd(list));
  list.handle = opened;
  return true;
}

bool is_standard_output(File list) {
  struct stat opened {};
  struct stat out {};
  return ::fstat(fd(list), &opened) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
         (S_ISREG(opened.st_mode) || S_ISFIFO(opened.st_mode)) && same_inode(opened, out);
}

long read_list(File list, char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd(list), bytes, size);
    if (got >= 0 || errno != EINTR || stop_signal != 0)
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
  for (;;) {
    created = false;
    opened = open_write_only(name, 0);
    if (opened >= 0 || errno != ENOENT)
      break;
    created = true;
    opened = open_write_only(name, O_CREAT | O_EXCL);
    if (opened >= 0 || errno != EEXIST)
      break;
  }
  if (opened < 0)
    return false;
  output.handle = opened;
  const int flags = ::fcntl(opened, F_GETFL);
  return flags != -1 && ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

bool same_regular_file(File a, File b) {
  struct stat first {};
  struct stat second {};
  return is_regular(fd(a), first) && is_regular(fd(b), second) && same_inode(first, second);
}

File standard_output() {
  return File{STDOUT_FILENO};
}

Lock lock_output(File output, bool wait) {
  // fcntl locks, not flock: they hold across NFS too. Devices and pipes are not shared files.
  struct stat status {};
  if (!is_regular(fd(output), status))
    return Lock::held;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd(output), wait ? F_SETLKW : F_SETLK, &whole) == 0)
      return Lock::held;
    if (stop_signal != 0)
      return Lock::interrupted;
    if (!wait && (errno == EAGAIN || errno == EACCES))
      return Lock::busy;
    // ENOLCK (NFS without a lock manager), EOPNOTSUPP and the like: no lock to be had.
    if (errno != EINTR)
      return Lock::unavailable;
  }
}

void unlock_output(File output) {
  struct flock whole {};
  whole.l_type = F_UNLCK;
  whole.l_whence = SEEK_SET;
  ::fcntl(fd(output), F_SETLK, &whole);
}

Identity identity_of(File file) {
  struct stat status {};
  if (::fstat(fd(file), &status) != 0)
    return {};
  return {static_cast<std::uint64_t>(status.st_dev), 0, static_cast<std::uint64_t>(status.st_ino)};
}

bool names_file(const char* name, File output) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd(output), &opened) == 0 && ::stat(name, &named) == 0 && same_inode(opened, named);
}

void remove_output(const char* name, File& output) {
  if (names_file(name, output))
    ::unlink(name);
  close_file(output);
  output.handle = -1;
}

bool begin_replacement(std::size_t slot, const char* name, File output, Replacement& replacement) {
  replacement = {output, true};
  struct stat status {};
  // A device, a FIFO or a file with other names would not be the same file after a rename.
  if (!is_regular(fd(output), status) || status.st_nlink != 1)
    return true;
  // A rename would drop an access control list.
  if (::fgetxattr(fd(output), "system.posix_acl_access", nullptr, 0) > 0)
    return true;
  // Beside the file that a link finally leads to, so that the link stays a link.
  if (::realpath(name, final_path[slot]) == nullptr || !names_file(final_path[slot], output))
    return false;
  const char* base = std::strrchr(final_path[slot], '/');
  const std::size_t folder = static_cast<std::size_t>(base - final_path[slot]) + 1;
  constexpr const char tail[] = ".XXXXXX";
  if (folder + 1 + std::strlen(base + 1) + sizeof tail > PATH_MAX)
    return false;
  std::memcpy(new_path[slot], final_path[slot], folder);
  new_path[slot][folder] = '.';
  std::strcpy(new_path[slot] + folder + 1, base + 1);
  std::strcat(new_path[slot], tail);
  // Mode 0600 until the output's own mode is copied.
  const int made = ::mkostemp(new_path[slot], O_CLOEXEC);
  if (made < 0)
    return errno == EACCES || errno == EPERM || errno == EROFS;
  // Owner and group first: a change of owner clears the set-user-ID and set-group-ID bits.
  const bool owner_kept = (status.st_uid == ::geteuid() && status.st_gid == ::getegid()) ||
                          ::fchown(made, status.st_uid, status.st_gid) == 0;
  if (!owner_kept || ::fchmod(made, status.st_mode & 07777) != 0) {
    ::close(made);
    ::unlink(new_path[slot]);
    return true;
  }
  replacement = {File{made}, false};
  return true;
}

bool finish_replacement(std::size_t slot, const char* /*name*/, File& /*output*/, Replacement& replacement) {
  const bool closed = close_file(replacement.file);
  replacement.file.handle = -1;
  if (closed && ::rename(new_path[slot], final_path[slot]) == 0)
    return true;
  ::unlink(new_path[slot]);
  return false;
}

void drop_replacement(std::size_t slot, Replacement& replacement) {
  close_file(replacement.file);
  replacement.file.handle = -1;
  ::unlink(new_path[slot]);
}

bool cut_output(File output, std::uint64_t length) {
  struct stat status {};
  if (::fstat(fd(output), &status) != 0)
    return false;
  return !S_ISREG(status.st_mode) || ::ftruncate(fd(output), static_cast<off_t>(length)) == 0;
}

bool write_output(File output, const char* bytes, std::size_t size) {
  return write_fd(fd(output), bytes, size);
}

bool rewind_output(File output) {
  return ::lseek(fd(output), 0, SEEK_SET) == 0;
}

bool close_file(File file) {
  return ::close(fd(file)) == 0;
}

bool interrupted() {
  return stop_signal != 0;
}

void end_interrupted() {
  // Shells and scripts learn from the status that the run was stopped, not that it failed.
  const int signal = stop_signal;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace vornak
