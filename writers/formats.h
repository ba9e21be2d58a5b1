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
  std::string_view number;  ///< its number from 0 in decimal; 16 readable bytes
  std::string_view text;    ///< the list's text of it; 16 readable bytes
  std::size_t plain;        ///< leading bytes of `text` known to need no REGEDIT4 escape
  const Quad& quad;         ///< the address as the Mac table takes it
};

/// The most entries a run writes: the Mac table counts its records, record 0 among them, in two bytes.
constexpr unsigned long max_entries = 65534;

// The writers copy each entry's text 16 bytes at a time.
static_assert(short_text >= entry_chunk);

/// Writes "REGEDIT4", the first line of the Win32 registry script.
void win32_header(Stream& out);

/// Writes the entry's numbered key and its value, escaped for REGEDIT4, less a Shift_JIS lead byte that would end it.
void win32_entry(Stream& out, const Entry& entry);

/// Writes "REGEDIT", the first line of the Win16 registry script.
void win16_header(Stream& out);

/// Writes the line that sets the entry's numbered key to its text, byte for byte.
void win16_entry(Stream& out, const Entry& entry);

/// Writes the two-byte placeholder of the record count and record 0, FF FF FF FF.
void mac_header(Stream& out);

/// Writes the entry's record: the low 8 bits of each place of its address.
void mac_entry(Stream& out, const Entry& entry);

/// Writes the count of records, `entries` and record 0, big-endian over the placeholder.
void mac_end(Stream& out, unsigned long entries);

/// Writes "255.255.255.255", the start of the Java/X list.
void javax_header(Stream& out);

/// Writes a comma and the entry's text.
void javax_entry(Stream& out, const Entry& entry);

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
  void (*entry)(Stream& out, const Entry& entry);   ///< for each entry
  void (*end)(Stream& out, unsigned long entries);  ///< after the last entry
};

/// The end of a format that has nothing after its last entry.
inline void nothing_at_end(Stream& /*out*/, unsigned long /*entries*/) {}

namespace detail {

// Read at compile time only, through format<at>: a table kept for run time would hold its
// writers' addresses, and a writer whose address is taken is no longer inlined into the loop
// over the entries.
inline constexpr std::array formats = {
    Format{{"ipmsg32.reg", &open_win32, &write_win32}, win32_header, win32_entry, nothing_at_end},
    Format{{"ipmsg16.reg", &open_win16, &write_win16}, win16_header, win16_entry, nothing_at_end},
    // No extension: on MS-DOS it was written as "ip_bcast.", whose point only marks the empty one.
    Format{{"ip_bcast", &open_mac, &write_mac}, mac_header, mac_entry, mac_end},
    Format{{"ip.lst", &open_javax, &write_javax}, javax_header, javax_entry, javax_end},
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

/// Writes one entry in format `at`.
template <std::size_t at>
inline void write_entry(Stream& out, const Entry& entry) {
  constexpr auto write = format<at>.entry;
  write(out, entry);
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
