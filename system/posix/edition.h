#pragma once

#include <cstddef>
#include <string_view>

namespace vornak {

/// The line end of standard output and standard error: the platform's own. The four files keep CR LF.
inline constexpr std::string_view line_end = "\n";

/// The messages' language where no locale is set: a Linux without one (a login shell, cron, a container) reads English.
inline constexpr bool japanese_without_locale = false;

/// Japanese may be shown in UTF-8, and a list may be written in it.
inline constexpr bool japanese_in_utf8 = true;

/// Japanese may be shown in EUC-JP: Linux alone has locales in it.
inline constexpr bool japanese_in_euc_jp = true;

/// The C library tells the codeset of a locale named without one (ja_JP): Linux's does.
inline constexpr bool asks_locale_codeset = true;

/// Whether the system calls a directory a folder, in its messages and in the tool's: Linux does not.
inline constexpr bool says_folder = false;

/// The widest line standard error shows whole, broken at a blank beyond it; 0 where the terminal breaks lines itself.
inline constexpr std::size_t error_columns = 0;

/// True when the edition may say the message named `name`.
constexpr bool may_say(std::string_view /*name*/) {
  return true;
}

}  // namespace vornak
