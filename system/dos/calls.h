#pragma once

// MS-DOS's own services, one named function each: the INT 21h functions the tool uses and the
// two of INT 2Fh that find a handle's system file table entry. Every pointer is an offset into
// the one segment that code, data and stack share (start.cpp sets that up), so a name or a
// buffer goes to DOS as it is. Each call but the writes to the standard streams goes through the
// test build's fault seam.

#include <cstddef>
#include <cstdint>

extern "C" {
/// Set by the Ctrl-Break handler of start.cpp; zero from the start-up code's clearing of the BSS.
extern volatile unsigned char vornak_break;  // NOLINT(bugprone-dynamic-static-initializers): a declaration; start.cpp defines it, zeroed with the BSS
/// The Ctrl-Break (INT 23h) handler of start.cpp: notes the request and lets DOS go on.
void vornak_break_handler();
}

namespace vornak::dos {

/// DOS error codes that the tool meets or reports itself.
enum Error : std::uint16_t {
  invalid_function = 0x01,
  file_not_found = 0x02,
  access_denied = 0x05,
  no_more_files = 0x12,
  write_fault = 0x1D,  ///< also what the test build's fault seam reports
  disk_full = 0x27,    ///< DOS's own code for a full disk, also given for a short write
  file_exists = 0x50,
  name_held = 0x100,      ///< the tool's own: a label or a folder bears an output's name
  path_too_long = 0x101,  ///< the tool's own: a directory's path longer than DOS keeps for a current one
  label_unseen = 0x102,   ///< the tool's own: nothing shows whether a label bears an output's name
};

/// File attributes as DOS keeps them in a directory entry.
enum Attribute : std::uint16_t {
  read_only = 0x01,
  hidden = 0x02,
  system = 0x04,
  label = 0x08,  ///< the volume label, an entry of the root directory that is no file
  directory = 0x10,
  archive = 0x20,
};

/// Access modes of open().
enum Access : std::uint8_t { for_reading = 0, for_writing = 1 };

/// Where seek() counts from.
enum Origin : std::uint8_t { from_start = 0, from_here = 1, from_end = 2 };

/// The code of the last call that failed.
std::uint16_t error();

/// Makes `code` the reason of the last failure, for a failure the tool found itself.
void fail_with(std::uint16_t code);

/// Opens the existing file `name` with `access` (function 3Dh).
bool open(const char* name, Access access, std::uint16_t& handle);

/// Creates `name` with `attributes`, failing with file_exists where anything bears the name already (function 5Bh, which never empties a file).
bool create_new(const char* name, std::uint16_t attributes, std::uint16_t& handle);

/// Reads up to `size` bytes (function 3Fh); `got` is 0 at the end of the file.
bool read(std::uint16_t handle, void* bytes, std::uint16_t size, std::uint16_t& got);

/// Writes `size` bytes (function 40h); `wrote` falls short on a full disk, and no bytes end the
/// file at the position. The seam knows the call as `seam`; nullptr keeps it out.
bool write(std::uint16_t handle, const void* bytes, std::uint16_t size, std::uint16_t& wrote, const char* seam);

/// Moves the position by `offset` from `origin` (function 42h); the new position.
bool seek(std::uint16_t handle, Origin origin, std::int32_t offset, std::uint32_t& position);

/// Closes the handle (function 3Eh).
bool close(std::uint16_t handle);

/// Writes what DOS holds of the file to the disk and its directory entry (function 68h, DOS 3.30
/// and later); true where DOS has no such function, as a DOS before 3.30.
bool flush(std::uint16_t handle);

/// Writes every buffer that DOS holds, of every drive, to its disk (function 0Dh, which reports no error).
bool reset_disks();

/// The time and date of the file's last change, as its directory entry stores them (function 5700h).
bool file_time(std::uint16_t handle, std::uint16_t& time, std::uint16_t& date);

/// The device information word of the handle (IOCTL function 4400h): bit 7 set for a character device; for a file, its drive (0 for A:) in bits 0 to 5.
bool device_info(std::uint16_t handle, std::uint16_t& info);

/// Removes the file `name` (function 41h).
bool remove(const char* name);

/// Gives the file `from` the name `to`, which must be free (function 56h).
bool rename(const char* from, const char* to);

/// The attributes of `name` (function 4300h).
bool get_attributes(const char* name, std::uint16_t& attributes);

/// The fully qualified name of `name`, as DOS resolves it (function 60h, TRUENAME).
bool truename(const char* name, char (&path)[128]);

/// Makes `name` the current directory of its drive (function 3Bh), which stays so when the program ends; the seam knows the call as `seam`.
bool change_directory(const char* name, const char* seam);

/// The current drive, 0 for A: (function 19h).
std::uint8_t current_drive();

/// Makes `drive` (0 for A:) the current drive (function 0Eh).
void select_drive(std::uint8_t drive);

/// The current directory of `drive` (1 for A:), without drive or first backslash, at `path` (function 47h, 64 bytes).
bool current_directory(std::uint8_t drive, char* path);

/// The disk transfer area as find-first fills it in.
struct [[gnu::packed]] FindData {
  std::uint8_t reserved[21];  ///< DOS's own, for find-next
  std::uint8_t attributes;
  std::uint16_t time;
  std::uint16_t date;
  std::uint32_t size;
  char name[13];  ///< 8.3 with its point, NUL-terminated
};
static_assert(sizeof(FindData) == 43);

/// The first file matching `pattern` with no attribute beyond `attributes` (functions 1Ah and 4Eh).
bool find_first(const char* pattern, std::uint16_t attributes, FindData& found);

/// The next match of the search that find_first() began in `found` (function 4Fh).
bool find_next(FindData& found);

/// Keeps the calls made while it lives out of the test build's seam where `outside`, as the
/// standard streams' writes are: a test of a failed call must still read what the run said.
class OutsideSeam {
 public:
  explicit OutsideSeam(bool outside = true);
  ~OutsideSeam();
  OutsideSeam(const OutsideSeam&) = delete;
  OutsideSeam& operator=(const OutsideSeam&) = delete;

 private:
  bool was_;
};

/// Reads sector `sector` (from 1) of head `head` and cylinder `cylinder` of the BIOS's disk `disk` (0 for A:) into `bytes` (INT 13h function 02h).
bool read_sector(std::uint8_t disk, std::uint16_t cylinder, std::uint8_t head, std::uint8_t sector, unsigned char (&bytes)[512]);

/// Reads the first sector of `drive` (0 for A:), its boot sector, through DOS (INT 25h, as for a
/// drive of up to 32 MiB). DOSBox returns at once without reading, every byte left as it was.
bool read_boot_sector(std::uint8_t drive, unsigned char (&bytes)[512]);

/// How much room a drive has (function 36h).
struct DiskSpace {
  std::uint16_t free_clusters = 0;
  std::uint32_t cluster_bytes = 0;
};

/// The free clusters of `drive` (1 for A:) and their size.
bool disk_free(std::uint8_t drive, DiskSpace& space);

/// The system file table entry of `handle`, copied into `entry`, where DOS keeps one (INT 2Fh 1220h, then 1216h); false elsewhere, as on DOSBox.
bool file_table_entry(std::uint16_t handle, unsigned char (&entry)[0x2B]);

/// The time of day in hundredths of a second since midnight (function 2Ch).
std::uint32_t time_of_day();

/// Points Ctrl-Break (INT 23h) at vornak_break_handler; DOS puts the old vector back from the PSP when the program ends.
void catch_break();

/// Ends the program with `status` (function 4Ch).
[[noreturn]] void exit(std::uint8_t status);

/// Copies the value of the environment variable `name` into `value`, cut to fit; false when it is not set.
bool environment(const char* name, char* value, std::size_t size);

}  // namespace vornak::dos
