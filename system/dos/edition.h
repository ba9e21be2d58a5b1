#pragma once

#include <cstddef>
#include <string_view>

namespace vornak {

/// The line end of standard output and standard error: CR LF, as DOS spells it. The four files keep CR LF.
inline constexpr std::string_view line_end = "\r\n";

/// The messages' language where LANG is not set: a DOS without it is a Japanese one, as the tool has always taken it.
inline constexpr bool japanese_without_locale = true;

/// Japanese is never shown in UTF-8, nor a list read as such: MS-DOS shows code page 932 alone, whatever LANG names.
inline constexpr bool japanese_in_utf8 = false;

/// Japanese is never shown in EUC-JP: Linux alone has locales in it.
inline constexpr bool japanese_in_euc_jp = false;

/// The C library tells the codeset of a locale named without one: MS-DOS shows code page 932 alone.
inline constexpr bool asks_locale_codeset = false;

/// Whether the system calls a directory a folder, in its messages and in the tool's: DOS does not.
inline constexpr bool says_folder = false;

/// The widest line standard error shows whole, broken at a blank beyond it: an 80-column DOS
/// screen wraps the 80th column mid-word.
inline constexpr std::size_t error_columns = 79;

/// Whether the current folder that -C sets outlives the program: DOS keeps each drive's current
/// directory and the current drive for the shell, so the run gives its own back as it ends.
inline constexpr bool folder_outlives_run = true;

/// Whether identity_of() tells one file from another: FAT gives every file the same, and no other
/// run goes on meanwhile to lock in another order.
inline constexpr bool files_have_identity = false;

/// True when the edition may say the message named `name`.
// MS-DOS has no links, owners, access lists, locks nor concurrent runs, and no call that makes
// a directory's names durable: these are never said there, and its one segment has no room
// for their bytes. Nor for the code that names a full-width digit: a line with one is said to
// be no address, as a line of any other text is.
constexpr bool may_say(std::string_view name) {
  for (const std::string_view never : {"full_width_digit", "in_place_other_names", "in_place_owner", "in_place_attributes", "no_locks",
                                       "waiting", "same_as_output", "left_another", "names_not_durable"}) {
    if (name == never)
      return false;
  }
  return true;
}

}  // namespace vornak
