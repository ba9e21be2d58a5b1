// Linux and other POSIX systems: plain descriptors, nothing from the C library's stdio.

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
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

}  // namespace

const char* start_up(int argc, char** argv) {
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
  return argc > 1 ? argv[1] : nullptr;
}

bool messages_in_utf8() {
  return locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

bool write_standard_output(std::string_view bytes) {
  return write_fd(STDOUT_FILENO, bytes.data(), bytes.size());
}

void write_standard_error(std::string_view bytes) {
  write_fd(STDERR_FILENO, bytes.data(), bytes.size());
}

bool open_list(const char* name, File& list) {
  // No controlling terminal from a terminal named as the list.
  const int opened = ::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (opened < 0)
    return false;
  list.handle = opened;
  struct stat status {};
  return ::fstat(opened, &status) == 0 && !S_ISDIR(status.st_mode);
}

long read_list(File list, char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd(list), bytes, size);
    if (got >= 0 || errno != EINTR)
      return got < 0 ? -1 : static_cast<long>(got);
  }
}

bool is_list(File list, const char* /*list_name*/, const char* name) {
  // From the open list, not its name, so that links, other spellings, FIFOs and devices count.
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd(list), &opened) == 0 && ::stat(name, &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

bool open_output(const char* name, File& output) {
  // Non-blocking only for the open: a FIFO that nobody reads fails at once (ENXIO) instead of
  // hanging the run with its other outputs open.
  const int opened = ::open(name, O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (opened < 0)
    return false;
  output.handle = opened;
  const int flags = ::fcntl(opened, F_GETFL);
  return flags != -1 && ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != -1;
}

bool same_regular_file(File a, File b) {
  struct stat first {};
  struct stat second {};
  return is_regular(fd(a), first) && is_regular(fd(b), second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

File standard_output() {
  return File{STDOUT_FILENO};
}

bool lock_output(File output) {
  // fcntl locks, not flock: they hold across NFS too. Devices and pipes are not shared files.
  struct stat status {};
  if (!is_regular(fd(output), status))
    return true;
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd(output), F_SETLKW, &whole) == 0)
      return true;
    if (errno != EINTR)
      return false;
  }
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

}  // namespace vornak
