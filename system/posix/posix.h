#pragma once

// What the POSIX platform files share: what is kept of the run's descriptors and the steps that
// more than one of them takes. The calls to the system themselves are in calls.h.

#include <cstddef>

#include <sys/stat.h>
#include <sys/types.h>

namespace vornak {

// The state that every run touches, however short, is placed in the data section
// ([[gnu::section(".data")]] where it starts as zeros), not among the zeros of .bss: the data
// section ends in a page that the loader has already written, where each page of .bss is
// faulted in when it is first touched, which a short run, with few system calls, would feel
// (doc/performance.md). The buffers and the state of rarer cases stay in .bss.

/// Writes some of `bytes` to the descriptor `to`, again after a signal that asks no stop: how many, 0 on a failure.
std::size_t write_fd(int to, const char* bytes, std::size_t size, const char* call);

/// True once a signal has asked the run to stop.
bool stop_requested();

/// True when the standard descriptor `standard` (0, 1 or 2) was closed as the process started; start_up() holds its place with /dev/null.
bool closed_at_start_up(int standard);

/// Opens `name` (in the folder `dir`) with `flags`, again after a signal that asks no stop.
int open_at(int dir, const char* name, int flags, mode_t mode = 0666);

/// What an open descriptor leads to, which stays the same while the descriptor is open.
struct Kind {
  dev_t device = 0;
  ino_t inode = 0;
  mode_t type = 0;  ///< the S_IFMT bits of its mode
};

/// The kind of the open descriptor `of`, asked of the system once while it stays open; false when that failed.
// Asked once and kept: a run compares each of its files with every other several times.
bool kind_of(int of, Kind& kind);

/// The status of the open descriptor `of`, asked of the system once while it stays open and again where names_file() finds its name; false when that failed.
// Its type and identity stay while it is open; its mode, owner and links are what they were
// moments before, as they would be after any later call.
bool kept_status(int of, struct stat& status);

/// True when names_file() found `name` to be a plain name, no link, of the file open as `of`.
bool named_plainly(int of, const char* name);

/// The descriptor of the current folder, open for its lock; -1 where none is.
int current_folder();

/// Forgets what kind_of() knew of `of`, which is being closed.
void forget_kind(int of);

/// True when the two are one file.
inline bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// True when the two are one file.
inline bool same_inode(const Kind& a, const Kind& b) {
  return a.device == b.device && a.inode == b.inode;
}

/// True when the file of `status` is the one of `kind`.
inline bool same_inode(const struct stat& status, const Kind& kind) {
  return status.st_dev == kind.device && status.st_ino == kind.inode;
}

}  // namespace vornak
