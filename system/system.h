#pragma once

// Everything the tool asks of the operating system, and no more. One implementation file per
// platform: system-posix.cpp (Linux), system-win32.cpp (64-bit Windows), system-dos.cpp (MS-DOS).
// File names are bytes as the platform spells them; on Windows they are UTF-8, made from and
// turned back into the wide names of the system.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vornak {

/// An open file: the platform's descriptor or handle, -1 when none is open.
struct File {
  std::intptr_t handle = -1;
};

/// Bytes in each output's buffer, set per platform by the build: MS-DOS has
/// 64 KiB for code, data and stack together.
constexpr std::size_t buffer_size = VORNAK_BUFFER_SIZE;

/// Bytes in the list's buffer: the same but in the fuzz build, whose small one is refilled often.
constexpr std::size_t list_buffer_size = VORNAK_LIST_BUFFER_SIZE;

/// The first two arguments as the platform's start-up code splits and expands the command line (a wildcard in the list's argument replaced by the first file it matches); nullptr where there is none.
struct Arguments {
  const char* first = nullptr;
  const char* second = nullptr;
};

/// Readies the process: a closed standard descriptor is held so no file takes its place, broken pipes and file-size limits come back as failed writes, and a request to stop is noted instead of ending the process; returns the arguments.
Arguments start_up(int argc, char** argv);

/// True where "/?" asks for the usage, as on Windows and MS-DOS.
bool slash_asks_help();

/// True when the user's language is not Japanese: the locale's (Linux), the interface language (Windows), LANG in the DOS environment (MS-DOS).
bool messages_in_english();

/// True when standard output (`error` false) or standard error takes Japanese in UTF-8 rather than Shift_JIS.
bool stream_in_utf8(bool error);

/// True when the locale named by these settings, the first non-empty of the three, uses UTF-8.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

/// True when the locale named by these settings, the first non-empty of the three, speaks a language other than Japanese; C, POSIX and none at all count as Japanese, the tool's own language.
bool locale_is_english(const char* lc_all, const char* lc_messages, const char* lang);

/// The platform's code for why the last call that failed did (errno, GetLastError, a DOS error code).
int last_error();

/// The system's own text for the failure code `code`, without a line end.
std::string_view error_text(int code);

/// Writes all of `bytes` to standard output (a Windows console gets them as wide characters); false when they did not all arrive.
bool write_standard_output(std::string_view bytes);

/// Writes `bytes` to standard error, as well as it can.
void write_standard_error(std::string_view bytes);

/// Opens the file `name` for reading without waiting for a FIFO's writer; false when it cannot be opened or is a directory.
bool open_list(const char* name, File& list);

/// Waits, where the open list is a FIFO, until someone writes to it; false when it cannot be opened again as the same file or the user stopped the run.
bool wait_for_list(const char* name, File& list);

/// True when standard output is the open list itself, as after `vornak list.txt >> list.txt`.
bool is_standard_output(File list);

/// Reads at most `size` bytes of what has arrived of the list: how many, 0 at its end, -1 on a read error.
long read_list(File list, char* bytes, std::size_t size);

/// True when the file called `name` is the open `list`, which was opened as `list_name`.
bool is_list(File list, const char* list_name, const char* name);

/// Opens `name` for writing only, creating it where it is missing and never emptying it; `created` says whether this run made it. False when it cannot be opened, or is a pipe that nobody reads.
bool open_output(const char* name, File& output, bool& created);

/// True when the open outputs `a` and `b` are one regular file; devices never count.
bool same_regular_file(File a, File b);

/// Standard output, for comparing with the outputs.
File standard_output();

/// How a run came by an output's lock.
enum class Lock {
  held,         ///< held until the file is closed or unlocked
  unavailable,  ///< the system has no locks to give here; the run goes on without
  interrupted,  ///< the user stopped the run while it waited
  busy,         ///< another run holds it, and the call was not to wait
};

/// Holds the open output once no other run holds it, waiting for that when `wait` (else `busy` comes back at once); devices and pipes need no lock.
Lock lock_output(File output, bool wait);

/// Gives up the lock on the open output.
void unlock_output(File output);

/// What an open file is, the same in every run whatever its name: device and inode, or volume serial number and file index; zeros where the system cannot tell.
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

/// The identity of the open file `file`.
Identity identity_of(File file);

/// True when `name` still leads to the open `output`: nobody removed or replaced it meanwhile.
bool names_file(const char* name, File output);

/// Closes the output `name`, which this run created, and removes it if the name still leads to it.
void remove_output(const char* name, File& output);

/// Where an output's new bytes go until the whole run has succeeded.
struct Replacement {
  File file;              ///< a new file beside the output, or the output itself when written in place
  bool in_place = false;  ///< the output is written over where it stands
};

/// Makes the new file for output `slot` (0 to 3 in the fixed order), open as `output` under `name`, in the folder of the file the name finally leads to, with the output's permissions and owner. Where a new file could not take its place unchanged (not a regular file, more than one link, an owner or access list the run cannot give it, a folder the run may not write in), the output itself is written over in place. False when neither can be done.
bool begin_replacement(std::size_t slot, const char* name, File output, Replacement& replacement);

/// Closes the new file and puts it in the place of the output, which MS-DOS closes first; false when that failed.
bool finish_replacement(std::size_t slot, const char* name, File& output, Replacement& replacement);

/// Closes and removes the new file; the output stays as it was.
void drop_replacement(std::size_t slot, Replacement& replacement);

/// Cuts the open output to its first `length` bytes, through its own handle (devices and pipes are left alone); false when it cannot.
bool cut_output(File output, std::uint64_t length);

/// True once the user has asked the run to stop (Ctrl-C, a signal to end, a closed console, Ctrl-Break).
bool interrupted();

/// Ends an interrupted run the platform's way, once it has cleaned up and said so: on Linux it dies by the signal; elsewhere it returns and the run exits with 1.
void end_interrupted();

/// Writes all of `bytes` to the output; false when they did not all reach it.
bool write_output(File output, const char* bytes, std::size_t size);

/// Moves the output's write position back to its start; false when it cannot.
bool rewind_output(File output);

/// Closes `file`; false when that failed, and with it bytes written before.
bool close_file(File file);

}  // namespace vornak
