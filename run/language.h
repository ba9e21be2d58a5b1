#pragma once

// Which language the messages speak and which encoding each standard stream takes, decided
// from the settings the platform reports.

namespace vornak {

/// True when the locale named by the first non-empty of these settings speaks Japanese (ja*); `when_none` where none is set.
// C, POSIX and none at all mean English on Linux; a DOS without LANG is a Japanese one.
bool locale_is_japanese(const char* lc_all, const char* lc_messages, const char* lang, bool when_none);

/// True when the locale named by these settings, the first non-empty of the three, uses UTF-8.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

/// True when the locale named by these settings, the first non-empty of the three, uses EUC-JP (eucJP, ujis).
bool locale_is_euc_jp(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace vornak
