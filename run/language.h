#pragma once

// Which language the messages speak and which encoding each standard stream takes, decided
// from the settings the platform reports.

#include <initializer_list>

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

/// True when the locale named by the first non-empty of these settings speaks Japanese (ja*); `when_none` where none is set.
// C, POSIX and none at all mean English on Linux; a DOS without LANG is a Japanese one.
bool locale_is_japanese(const char* lc_all, const char* lc_messages, const char* lang, bool when_none);

/// True when the locale named by these settings, the first non-empty of the three, uses UTF-8.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

/// True when the locale named by these settings, the first non-empty of the three, uses EUC-JP (eucJP, ujis).
bool locale_is_euc_jp(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace vornak
