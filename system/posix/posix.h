#pragma once

// What the POSIX platform files share: the calls to the system that more than one of them makes,
// each failable by the test build's seam.

#include <cstddef>

#include <sys/stat.h>
#include <sys/types.h>

namespace vornak {

/// Writes some of `bytes` to the descriptor `to`, again after a signal that asks no stop: how many, 0 on a failure.
std::size_t write_fd(int to, const char* bytes, std::size_t size, const char* call);

/// True once a signal has asked the run to stop.
bool stop_requested();

/// Opens `name` (in the folder `dir`) with `flags`, again after a signal that asks no stop.
int open_at(int dir, const char* name, int flags, mode_t mode = 0666);

/// The status of the open descriptor `of`.
bool status_of(int of, struct stat& status);

/// The status of `name` in the folder `dir`, with `flags` as fstatat takes them.
bool status_at(int dir, const char* name, struct stat& status, int flags);

/// True when the two are one file.
inline bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace vornak
