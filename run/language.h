#pragma once

// Which language the messages speak and which encoding each standard stream takes, decided
// from the settings the platform reports.

#include <initializer_list>
#include <string_view>

namespace vornak {

// A copy in each unit that reads locale names, which the optimizer may fold into its callers.
namespace {

/// `c` in lower case where it is an ASCII capital; locale names are ASCII.
inline char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The first of the three settings that is set and not empty, as gettext takes it; "" for none.
inline const char* first_setting(const char* a, const char* b, const char* c) {
  for (const char* setting : {a, b, c}) {
    if (setting != nullptr && *setting != '\0')
      return setting;
  }
  return "";
}

}  // namespace

/// How a standard stream takes Japanese, where it takes any.
enum class Japanese : unsigned char {
  shift_jis,  ///< code page 932, the tool's own encoding
  utf8,
  euc_jp,     ///< Linux only
  none,       ///< a character set that has no Japanese (ASCII, Latin-1): the messages are English
};

/// True when the locale named by the first non-empty of these settings speaks Japanese (its language is ja); `when_none` where none is set.
// C, POSIX and none at all mean English on Linux; a DOS without LANG is a Japanese one.
bool locale_is_japanese(const char* lc_all, const char* lc_messages, const char* lang, bool when_none);

/// The encoding that the codeset `codeset` shows Japanese in, however a locale name or the C library spells it ("UTF-8", "utf8", "eucJP", "SHIFT_JIS", Windows' "932"); none for any other.
Japanese japanese_in_codeset(std::string_view codeset);

/// The encoding that the character type of the locale `name` shows Japanese in: that of the codeset it names or, where it names none, of the one the C library gives it (EUC-JP for ja_JP where the C library has no such locale).
Japanese japanese_in_locale(const char* name);

}  // namespace vornak
