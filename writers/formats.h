#pragma once

// The setup files, one row each: the name the editions look for, what the user is told when
// the file cannot be opened or written, and the bytes before, for and after the entries. A run
// writes them in the table's order and names the first that failed in it.

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "input/parser.h"
#include "input/reader.h"
#include "run/messages.h"
#include "writers/stream.h"

namespace vornak {

/// One entry of the list, as every format takes it.
struct Entry {
  KeyNumber number;         ///< its number from 0
  std::string_view text;    ///< the list's text of it; 16 readable bytes
  std::size_t plain;        ///< leading bytes of `text` known to need no REGEDIT4 escape
  AddressBytes record;      ///< the address as the Mac table takes it
};

/// The most entries a run writes: the Mac table counts its records, record 0 among them, in two bytes.
constexpr unsigned long max_entries = 65534;

// The number of the last entry's key has fewer digits than a KeyNumber holds.
static_assert(max_entries <= 10000000);

// The writers copy each entry's text 16 bytes at a time.
static_assert(short_text >= entry_chunk);

/// Writes "REGEDIT4", the first line of the Win32 registry script.
void win32_header(Stream& out);

/// The most bytes win32_entry() lays down, its copies' slack aside.
constexpr std::size_t win32_most = 102;

/// Lays down at `to` the entry's numbered key and its value, escaped for REGEDIT4, less a Shift_JIS lead byte that would end it; returns the end.
char* win32_entry(char* to, const Entry& entry);

/// Writes "REGEDIT", the first line of the Win16 registry script.
void win16_header(Stream& out);

/// The most bytes win16_entry() lays down, its copies' slack aside.
constexpr std::size_t win16_most = 71;

/// Lays down at `to` the line that sets the entry's numbered key to its text, byte for byte; returns the end.
char* win16_entry(char* to, const Entry& entry);

/// Writes the two-byte placeholder of the record count and record 0, FF FF FF FF.
void mac_header(Stream& out);

/// The bytes of mac_entry()'s record.
constexpr std::size_t mac_most = sizeof(AddressBytes::word);

/// Lays down at `to` the entry's record, the low 8 bits of each place of its address; returns the end.
char* mac_entry(char* to, const Entry& entry);

/// Writes the count of records, `entries` and record 0, big-endian over the placeholder.
void mac_end(Stream& out, unsigned long entries);

/// Writes "255.255.255.255", the start of the Java/X list.
void javax_header(Stream& out);

/// The most bytes javax_entry() lays down, its copy's slack aside.
constexpr std::size_t javax_most = 1 + short_text;

/// Lays down at `to` a comma and the entry's text; returns the end.
char* javax_entry(char* to, const Entry& entry);

/// Writes the line end that closes the Java/X list.
void javax_end(Stream& out, unsigned long entries);

/// What the run opens and says of one setup file.
struct SetupFile {
  const char* name;             ///< in the current directory
  const Message* cannot_open;   ///< said when it cannot be opened
  const Message* cannot_write;  ///< said when it cannot be written
};

/// One setup file and its writer.
struct Format {
  SetupFile file;
  void (*header)(Stream& out);                      ///< before the first entry
  char* (*entry)(char* to, const Entry& entry);     ///< for each entry, laid down where its buffer is not full
  std::size_t most;                                 ///< the most bytes `entry` lays down, its copies' slack aside
  void (*end)(Stream& out, unsigned long entries);  ///< after the last entry
};

/// The end of a format that has nothing after its last entry.
inline void nothing_at_end(Stream& /*out*/, unsigned long /*entries*/) {}

namespace detail {

// Read at compile time only, through format<at>: a table kept for run time would hold its
// writers' addresses, and a writer whose address is taken is no longer inlined into the loop
// over the entries.
inline constexpr std::array formats = {
    Format{{"ipmsg32.reg", &open_win32, &write_win32}, win32_header, win32_entry, win32_most, nothing_at_end},
    Format{{"ipmsg16.reg", &open_win16, &write_win16}, win16_header, win16_entry, win16_most, nothing_at_end},
    // No extension: on MS-DOS it was written as "ip_bcast.", whose point only marks the empty one.
    Format{{"ip_bcast", &open_mac, &write_mac}, mac_header, mac_entry, mac_most, mac_end},
    Format{{"ip.lst", &open_javax, &write_javax}, javax_header, javax_entry, javax_most, javax_end},
};

}  // namespace detail

/// How many setup files a run writes.
constexpr std::size_t format_count = detail::formats.size();

/// Row `at` of the table of formats, in the order a run writes them.
template <std::size_t at>
inline constexpr Format format = detail::formats[at];

/// Each setup file as the run's loops pick it by its place in the table.
// Defined in one unit: the MS-DOS linker would keep a second copy of the names.
extern const std::array<SetupFile, format_count> setup_files;

// The writers are called through constants, never compared: a sanitized build takes no
// function's address for a constant.

/// Writes the header of format `at`.
template <std::size_t at>
inline void write_header(Stream& out) {
  constexpr auto header = format<at>.header;
  header(out);
}

/// Where the entries of format `at` go in `out`, a buffer that is not full.
template <std::size_t at>
inline char* reserve_entries(Stream& out) {
  return reserve<format<at>.most>(out);
}

/// Lays down one entry in format `at` at `to`, in a buffer that is not full; returns the end.
template <std::size_t at>
inline char* lay_entry(char* to, const Entry& entry) {
  constexpr auto lay = format<at>.entry;
  return lay(to, entry);
}

/// Writes what format `at` has after its last entry, if anything.
template <std::size_t at>
inline void write_end(Stream& out, unsigned long entries) {
  constexpr auto end = format<at>.end;
  end(out, entries);
}

/// Calls `call` with each format's place in turn, as a std::integral_constant.
// Written out rather than looped, so that each call goes straight to its row's writer.
template <class Call, std::size_t... at>
inline void each_format(Call& call, std::index_sequence<at...> /*places*/) {
  (call(std::integral_constant<std::size_t, at>{}), ...);
}

/// Calls `call` with each format's place `at`, as a std::integral_constant, in order.
template <class Call>
inline void for_each_format(Call&& call) {
  each_format(call, std::make_index_sequence<format_count>());
}

}  // namespace vornak
