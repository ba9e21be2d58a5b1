#pragma once

// Which language the messages speak and which encoding each standard stream takes, decided
// from the settings the platform reports.

namespace vornak {

/// True when the locale named by the first non-empty of these settings speaks a language other than Japanese.
// C, POSIX and none at all count as Japanese, the tool's own language.
bool locale_is_english(const char* lc_all, const char* lc_messages, const char* lang);

/// True when the locale named by these settings, the first non-empty of the three, uses UTF-8.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace vornak
