#pragma once

// The files the tool reads and writes, as the operating system keeps them. One implementation
// per platform: files-posix.cpp (Linux), files-win32.cpp (64-bit Windows), files-dos.cpp and the
// files it builds on (MS-DOS). Names are bytes as the platform spells them; on Windows they are
// UTF-8, made from and turned back into the wide names of the system. Nothing here knows which
// setup file a file is: whatever a platform needs per file it derives from the name it is given.

#include <cstddef>
#include <cstdint>

namespace vornak {

/// An open file: the platform's descriptor or handle, -1 when none is open.
struct File {
  std::intptr_t handle = -1;

  bool is_open() const { return handle != -1; }
};

/// Bytes in each output's buffer, set per platform by the build: MS-DOS has
/// 64 KiB for code, data and stack together.
constexpr std::size_t buffer_size = VORNAK_BUFFER_SIZE;

/// Bytes in the list's buffer: the same but in the fuzz build, whose small one is refilled often.
constexpr std::size_t list_buffer_size = VORNAK_LIST_BUFFER_SIZE;

/// The platform's code for why the last call that failed did (errno, GetLastError, a DOS error code).
int last_error();

/// Opens the file `name` for reading without waiting for a FIFO's writer; false when it cannot be opened or is a directory.
bool open_list(const char* name, File& list);

/// Waits, where the open list is a FIFO, until someone writes to it; false when it cannot be opened again as the same file or the user stopped the run.
bool wait_for_list(const char* name, File& list);

/// Reads at most `size` bytes of what has arrived of the list: how many, 0 at its end, -1 on a read error.
long read_list(File list, char* bytes, std::size_t size);

/// True when the file called `name` is the open `list`, which was opened as `list_name`.
bool is_list(File list, const char* list_name, const char* name);

/// Opens `name` for writing only, creating it where it is missing and never emptying it; `created` says whether this call made it. False when it cannot be opened (a read-only file among them), leads nowhere (a dangling link), or is a pipe that nobody reads; where it failed once the file was open, `output` still holds it, for the caller to close (and remove where `created`).
bool open_output(const char* name, File& output, bool& created);

/// True when the open files `a` and `b` are one regular file; devices never count.
bool same_regular_file(File a, File b);

/// True when standard output (`error` false) or standard error is the file that `name` leads to, asked before that file is opened.
bool standard_stream_is(bool error, const char* name);

/// How a run came by an output's lock.
enum class Lock {
  held,         ///< held until the file is closed or unlocked
  unavailable,  ///< the system has no locks to give here; the run goes on without
  interrupted,  ///< the user stopped the run while it waited
  busy,         ///< another run holds it, and the call was not to wait
};

/// Holds the open output once no other run holds it, waiting for that when `wait` (else `busy` comes back at once); devices and pipes need no lock.
Lock lock_file(File output, bool wait);

/// Gives up the lock on the open output.
void unlock_file(File output);

/// What an open file is, the same in every run whatever its name: device and inode, or volume serial number and file index; zeros where the system cannot tell.
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

/// The identity of the open file `file`.
Identity identity_of(File file);

/// True when `name` still leads to the open `file`: nobody removed or replaced it meanwhile.
bool names_file(const char* name, File file);

/// Closes `file`, which this run created as `name`, and removes it if the name still leads to it.
void remove_created(const char* name, File& file);

/// Why an output is written over where it stands instead of through a new file.
enum class InPlace {
  no,            ///< a new file takes its place
  not_regular,   ///< a device, a pipe or another file that is no plain file
  other_names,   ///< the file has a second name (a hard link) that a new file would not have
  owner,         ///< the run cannot give a new file the old one's owner or group
  access_list,   ///< the file has an access control list or attributes the run cannot copy
  folder,        ///< the folder takes no new file
};

/// Where an output's new bytes go until the whole run has succeeded, and what the platform needs to put them in place and to undo that.
struct Replacement {
  File file;                        ///< the new file, or the output itself when written in place
  InPlace in_place = InPlace::no;   ///< why the output is written in place, if it is
  int record = -1;                  ///< the platform's own record of names for this replacement; -1 for none
  bool placed = false;              ///< the new file stands at the output's name, the old one aside
};

/// Makes the new file for the open `output`, called `name`, in the folder of the file the name finally leads to, with the output's permissions, owner and attributes. Where a new file could not take its place unchanged, `in_place` says why and `file` is `output` itself. False when neither can be done.
bool begin_replacement(const char* name, File output, Replacement& replacement);

/// Checks, once every new file is closed and before any name changes, that put_in_place() can move the old file at `name` aside (on Windows: no other program holds it open without sharing deletion); false, with the reason in last_error(), when it cannot.
bool can_put_in_place(const char* name, const Replacement& replacement);

/// Puts the closed new file at `name`, keeping the old file aside so that put_back() can return it; `output` (the old file's handle) stays open and locked, except where the system cannot rename an open file (MS-DOS), which closes it. False, with nothing changed at `name`, when that failed.
bool put_in_place(const char* name, File& output, Replacement& replacement);

/// Undoes put_in_place(): the old file back at `name`, the new one removed; false when that failed.
bool put_back(const char* name, Replacement& replacement);

/// Removes the old file kept aside by put_in_place(), once every output is in place.
void settle(Replacement& replacement);

/// Closes the new file if it is open and removes it; the output stays as it was.
void drop_replacement(Replacement& replacement);

/// Cuts the open output to its first `length` bytes, through its own handle (devices and pipes are left alone); false when it cannot.
bool cut_file(File output, std::uint64_t length);

/// Writes all of `bytes` to the file; false when they did not all reach it.
bool write_file(File output, const char* bytes, std::size_t size);

/// Moves the file's write position back to its start; false when it cannot.
bool rewind_file(File output);

/// Closes `file` and marks it closed (a file not open: nothing to do, true); false when that failed, and with it bytes written before.
bool close_file(File& file);

}  // namespace vornak
