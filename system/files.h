#pragma once

// The files the tool reads and writes, as the operating system keeps them. One implementation
// per platform: system/posix (Linux), system/windows (64-bit Windows), system/dos (MS-DOS). Names are bytes as the platform spells them; on Windows they are
// UTF-8, made from and turned back into the wide names of the system. Nothing here knows which
// setup file a file is: whatever a platform needs per file it derives from the name it is given.

#include <cstddef>
#include <cstdint>
#include <tuple>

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

/// Where the buffers of the list and the outputs start: a multiple of this, set per platform by the build.
constexpr std::size_t buffer_alignment = VORNAK_BUFFER_ALIGNMENT;

/// True where a run keeps its buffers in static storage, false where on its stack, set per platform by the build.
constexpr bool buffers_in_static_storage = VORNAK_BUFFERS_IN_STATIC_STORAGE;

/// True where a run of usual lines is read and laid down in 64-bit words, false where a byte at a time, set per platform by the build.
constexpr bool usual_lines_in_words = VORNAK_USUAL_LINES_IN_WORDS;

/// The platform's code for why the last call that failed did (errno, GetLastError, a DOS error code).
int last_error();

/// Opens the file `name` for reading without waiting for a FIFO's writer; false when it cannot be opened or is a directory.
bool open_list(const char* name, File& list);

/// Takes standard input as the list, read byte for byte as a named list is; false when it is closed or a directory.
bool open_standard_input(File& list);

/// Makes the folder `name` the current one, for the rest of the run; false, with the reason in last_error(), when it cannot.
// MS-DOS, whose current folder outlives the program, gets its own back when the run ends.
bool change_folder(const char* name);

/// Gives the shell back the current folder and drive that change_folder() changed, where they
/// outlive the program (folder_outlives_run); false, with the reason in last_error(), when a
/// folder could not be made current again.
bool give_folder_back();

/// Waits, where the open list is a FIFO, until a writer has come (and maybe gone); false when the wait failed or the user stopped the run.
bool wait_for_list(File list);

/// Reads at most `size` bytes of what has arrived of the list: how many, 0 at its end, -1 on a read error.
long read_list(File list, char* bytes, std::size_t size);

/// True when the file called `name` is the open `list`.
bool is_list(File list, const char* name);

/// Opens `name` for writing only, never emptying it; where nothing bears the name, true with
/// `output` closed. False for a read-only file, a dangling link or a pipe nobody reads.
bool open_output(const char* name, File& output);

/// Makes the output `name` where nothing bears it, for writing only; false when it cannot be made.
bool create_output(const char* name, File& output);

/// True when nothing bears `name`, not even a link that leads nowhere.
bool name_is_free(const char* name);

/// True when the open files `a` and `b` are one regular file; devices never count.
bool same_regular_file(File a, File b);

/// True when standard output (`error` false) or standard error is the file that `name` leads to, asked before that file is opened.
bool standard_stream_is(bool error, const char* name);

/// True when standard output (`error` false) or standard error is the open `list`, asked of the open files alone.
// Never of the list's name: a second open of a FIFO or a named pipe is a reader its writer serves.
bool standard_stream_is_list(bool error, File list);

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

/// Holds the current folder's output names for this run once no other run holds them, waiting
/// for that when `wait`; `folder` is what holds them until it is closed, left closed where no
/// other run can go on meanwhile (MS-DOS), whose names are held at once.
// Not a lock on a file: where no old file is, none may stand at the name until the new one takes it.
Lock lock_folder(File& folder, bool wait);

/// What an open file is, the same in every run whatever its name; zeros where the system cannot tell.
struct Identity {
  std::uint64_t volume = 0;      ///< the device (Linux) or the volume's serial number (Windows)
  std::uint64_t index_high = 0;  ///< the high half of a Windows file index
  std::uint64_t index_low = 0;   ///< the inode (Linux) or the low half of the file index

  bool operator==(const Identity&) const = default;

  /// The order in which runs take their locks.
  bool operator<(const Identity& other) const {
    return std::tie(volume, index_high, index_low) < std::tie(other.volume, other.index_high, other.index_low);
  }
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

/// Cuts the open output to its first `length` bytes, through its own handle (devices and pipes are left alone); false when it cannot.
bool cut_file(File output, std::uint64_t length);

/// Writes some of `bytes`: how many, or 0 with the reason in last_error() (a full disk too).
/// The test build's seam knows the write as `call`; nullptr keeps it out of the seam.
std::size_t write_some(File to, const char* bytes, std::size_t size, const char* call);

/// A way to write some bytes, as write_some() does.
using WriteSome = std::size_t (*)(File to, const char* bytes, std::size_t size, const char* call);

/// Writes all of `bytes` through `some`; false when they did not all arrive.
bool write_all(File to, const char* bytes, std::size_t size, const char* call, WriteSome some = write_some);

/// Writes all of `bytes` to the output; false when they did not all reach it.
bool write_file(File output, const char* bytes, std::size_t size);

/// Moves the file's write position back to its start; false when it cannot.
bool rewind_file(File output);

/// Closes `file` and marks it closed (a file not open: nothing to do, true); false when that failed, and with it bytes written before.
bool close_file(File& file);

}  // namespace vornak
