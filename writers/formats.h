#pragma once

// The setup files, one row each: the name the editions look for, what the user is told when
// the file cannot be opened or written, and the bytes before, for and after the entries. A run
// writes them in the table's order and names the first that failed in it.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

/// The Win32 registry script's key before each entry's number.
inline constexpr Piece win32_key{"[HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\"};

/// The Win16 registry script's key before each entry's number.
inline constexpr Piece win16_key{"HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\"};

/// A registry key's number as a run of usual lines lays it down: a word that ends just before its last digit, the end of the key and the digits before that one; and a word that starts with that digit, followed by the Win32 script's text behind the number.
// Counting up adds one to the word that starts with the last digit; only every tenth count
// carries into the word before it. Both scripts' keys end in the same 8 bytes, so that one word
// before the last digit serves both.
struct KeyWords {
  std::uint64_t before = 0;  ///< the 8 bytes before the last digit
  std::uint64_t last = 0;    ///< the last digit, then the Win32 script's 7 bytes behind the number
  std::size_t digits = 1;    ///< the number's digits
};

namespace keys {

/// The last 8 bytes of `piece`'s text as a word.
template <std::size_t size>
consteval std::uint64_t end_of(const Piece<size>& piece) {
  std::array<char, 8> bytes{};
  for (std::size_t at = 0; at < bytes.size(); ++at)
    bytes[at] = piece.bytes[Piece<size>::length - bytes.size() + at];
  return std::bit_cast<std::uint64_t>(bytes);
}

/// The last 8 bytes of both scripts' keys.
inline constexpr std::uint64_t key_end = end_of(win32_key);
static_assert(end_of(win16_key) == key_end);

/// The text behind the number in the Win32 registry script, to the value's opening quote.
inline constexpr std::uint64_t win32_behind = word_of("]\r\n\"\"=\"");

/// The word before a number's last digit: the end of the key, then the first `count` bytes of `digits`.
inline std::uint64_t before(std::uint64_t digits, std::size_t count) {
  return count == 0 ? key_end : toward_start(key_end, count) | toward_end(digits, 8 - count);
}

/// The byte at `at` in the memory of `word`.
inline char byte_of(std::uint64_t word, std::size_t at) {
  return static_cast<char>(word >> byte_shift<std::uint64_t>(at));
}

/// Carries a count past the last digit 9 into the digits before it, in `words.before`.
inline void carry(KeyWords& words) {
  // From the tens up: each 9 becomes a 0, and the first digit below 9 takes the one.
  for (std::size_t at = 8; at-- > 9 - words.digits;) {
    const std::uint64_t unit = std::uint64_t{1} << byte_shift<std::uint64_t>(at);
    if (byte_of(words.before, at) != '9') {
      words.before += unit;
      return;
    }
    words.before -= 9 * unit;
  }
  // Every digit was a 9: a one before as many zeros.
  ++words.digits;
  constexpr std::uint64_t zeros = word_of("00000000");
  words.before = before(zeros + (std::uint64_t{1} << byte_shift<std::uint64_t>(0)), words.digits - 1);
}

}  // namespace keys

/// `number` as the words of a run of usual lines.
inline KeyWords key_words(const KeyNumber& number) {
  KeyWords words;
  words.digits = number.length;
  words.before = keys::before(number.digits, number.length - 1);
  const char digit = keys::byte_of(number.digits, number.length - 1);
  words.last = toward_end(keys::win32_behind, 1) | std::uint64_t{static_cast<unsigned char>(digit)} << byte_shift<std::uint64_t>(0);
  return words;
}

/// The number of `words`.
inline KeyNumber key_number(const KeyWords& words) {
  const std::size_t tens = words.digits - 1;
  const std::uint64_t digit = static_cast<unsigned char>(keys::byte_of(words.last, 0));
  const std::uint64_t before = tens == 0 ? 0 : toward_start(words.before, 8 - tens);
  return {before | digit << byte_shift<std::uint64_t>(tens), words.digits};
}

/// Adds one to the number of `words`, which has fewer than 6 digits.
inline void count_up(KeyWords& words) {
  constexpr std::uint64_t one = std::uint64_t{1} << byte_shift<std::uint64_t>(0);
  words.last += one;
  // Nine counts in ten end at the last digit.
  if (keys::byte_of(words.last, 0) != '9' + 1) [[likely]]
    return;
  words.last -= 10 * one;
  keys::carry(words);
}

// The word before the last digit reaches back into the 16-byte pieces of the key that each
// script's entry copies first.
static_assert(max_entries < 100000);

/// One usual line as a run of them writes it: an address and nothing more.
struct UsualEntry {
  KeyWords number;         ///< its number from 0
  const char* text;        ///< the list's text of it, digits and points; 16 readable bytes
  std::size_t length;      ///< the bytes of its text
  AddressBytes record;     ///< the address as the Mac table takes it
};

/// Writes "REGEDIT4", the first line of the Win32 registry script.
void win32_header(Stream& out);

/// The most bytes win32_entry() lays down, its copies' slack aside.
constexpr std::size_t win32_most = 102;

/// Lays down at `to` the entry's numbered key and its value, escaped for REGEDIT4, less a Shift_JIS lead byte that would end it; returns the end.
char* win32_entry(char* to, const Entry& entry);

/// Lays down at `to` the usual line's numbered key and its value, as win32_entry() does; returns the end.
inline char* win32_usual(char* to, const UsualEntry& entry) {
  // The key's first pieces, then two words that end the key, hold the number and open the
  // value, and the text, which needs no escape: all of fixed size, over the room behind.
  copy_piece<3>(to, win32_key);
  static_assert(win32_key.length + 5 - 9 <= 3 * short_text);
  char* const number_end = to + win32_key.length + entry.number.digits;
  store_word(number_end - 9, entry.number.before);
  store_word(number_end - 1, entry.number.last);
  std::memcpy(number_end + 7, entry.text, short_text);
  std::memcpy(number_end + 7 + entry.length, "\"\r\n", 4);
  return number_end + (entry.length + 10);
}

/// Writes "REGEDIT", the first line of the Win16 registry script.
void win16_header(Stream& out);

/// The most bytes win16_entry() lays down, its copies' slack aside.
constexpr std::size_t win16_most = 71;

/// Lays down at `to` the line that sets the entry's numbered key to its text, byte for byte; returns the end.
char* win16_entry(char* to, const Entry& entry);

/// Lays down at `to` the line that sets the usual line's numbered key to its text, as win16_entry() does; returns the end.
inline char* win16_usual(char* to, const UsualEntry& entry) {
  copy_piece(to, win16_key);
  char* const number_end = to + win16_key.length + entry.number.digits;
  store_word(number_end - 9, entry.number.before);
  // The last digit from the Win32 script's word, which it leads: one word serves both scripts,
  // one value fewer for a run of usual lines to carry.
  number_end[-1] = keys::byte_of(entry.number.last, 0);
  std::memcpy(number_end, " = ", 4);
  std::memcpy(number_end + 3, entry.text, short_text);
  std::memcpy(number_end + 3 + entry.length, "\r\n\0", 4);
  return number_end + (entry.length + 5);
}

/// Writes the two-byte placeholder of the record count and record 0, FF FF FF FF.
void mac_header(Stream& out);

/// The bytes of mac_entry()'s record.
constexpr std::size_t mac_most = sizeof(AddressBytes::word);

/// Lays down at `to` the entry's record, the low 8 bits of each place of its address; returns the end.
char* mac_entry(char* to, const Entry& entry);

/// Lays down at `to` the usual line's record; returns the end.
inline char* mac_usual(char* to, const UsualEntry& entry) {
  std::memcpy(to, &entry.record.word, mac_most);
  return to + mac_most;
}

/// Writes the count of records, `entries` and record 0, big-endian over the placeholder.
void mac_end(Stream& out, unsigned long entries);

/// Writes "255.255.255.255", the start of the Java/X list.
void javax_header(Stream& out);

/// The most bytes javax_entry() lays down, its copy's slack aside.
constexpr std::size_t javax_most = 1 + short_text;

/// Lays down at `to` a comma and the entry's text; returns the end.
char* javax_entry(char* to, const Entry& entry);

/// Lays down at `to` a comma and the usual line's text; returns the end.
inline char* javax_usual(char* to, const UsualEntry& entry) {
  *to = ',';
  std::memcpy(to + 1, entry.text, short_text);
  return to + 1 + entry.length;
}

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
  char* (*usual)(char* to, const UsualEntry& entry);  ///< as `entry`, for a usual line in a run of them
  std::size_t most;                                 ///< the most bytes `entry` lays down, its copies' slack aside
  void (*end)(Stream& out, unsigned long entries);  ///< after the last entry
};

/// The end of a format that has nothing after its last entry.
inline void nothing_at_end(Stream& /*out*/, unsigned long /*entries*/) {}

namespace detail {

// Read at compile time only, through format<at>: each writer is then named where its entries
// are laid down, for the loop over the entries to take in whole, where a table kept for run
// time would hold the writers' addresses and be called through them (doc/performance.md).
inline constexpr std::array formats = {
    Format{{"ipmsg32.reg", &open_win32, &write_win32}, win32_header, win32_entry, win32_usual, win32_most, nothing_at_end},
    Format{{"ipmsg16.reg", &open_win16, &write_win16}, win16_header, win16_entry, win16_usual, win16_most, nothing_at_end},
    // No extension: on MS-DOS it was written as "ip_bcast.", whose point only marks the empty one.
    Format{{"ip_bcast", &open_mac, &write_mac}, mac_header, mac_entry, mac_usual, mac_most, mac_end},
    Format{{"ip.lst", &open_javax, &write_javax}, javax_header, javax_entry, javax_usual, javax_most, javax_end},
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

/// Lays down one usual line's entry in format `at` at `to`, in a buffer that is not full; returns the end.
template <std::size_t at>
inline char* lay_usual(char* to, const UsualEntry& entry) {
  constexpr auto lay = format<at>.usual;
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
