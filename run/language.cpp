#include "run/language.h"

#include <initializer_list>
#include <string_view>

namespace vornak {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The first of the three settings that is set and not empty, as gettext takes it; "" for none.
const char* first_setting(const char* a, const char* b, const char* c) {
  for (const char* setting : {a, b, c}) {
    if (setting != nullptr && *setting != '\0')
      return setting;
  }
  return "";
}

#ifndef VORNAK_DOS
/// True when the codeset of the locale `name` is one of `spellings`, each lower case without
/// hyphens or underscores: "UTF-8", "utf8" and "Utf_8" all name "utf8".
bool codeset_is(std::string_view name, std::initializer_list<std::string_view> spellings) {
  const auto point = name.find('.');
  if (point == std::string_view::npos)
    return false;
  name.remove_prefix(point + 1);
  if (const auto modifier = name.find('@'); modifier != std::string_view::npos)
    name.remove_suffix(name.size() - modifier);
  for (const std::string_view spelling : spellings) {
    std::size_t matched = 0;
    bool same = true;
    for (const char c : name) {
      if (c == '-' || c == '_')
        continue;
      if (matched == spelling.size() || lower(c) != spelling[matched]) {
        same = false;
        break;
      }
      ++matched;
    }
    if (same && matched == spelling.size())
      return true;
  }
  return false;
}

#endif

}  // namespace

bool locale_is_japanese(const char* lc_all, const char* lc_messages, const char* lang, bool when_none) {
  const std::string_view name = first_setting(lc_all, lc_messages, lang);
  if (name.empty())
    return when_none;
  // The language is what stands before the territory, the codeset and the modifier.
  const std::string_view language = name.substr(0, name.find_first_of("_.@"));
  return language.size() >= 2 && lower(language[0]) == 'j' && lower(language[1]) == 'a';
}

// MS-DOS shows code page 932 alone, whatever LANG names.
#ifndef VORNAK_DOS
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  return codeset_is(first_setting(lc_all, lc_ctype, lang), {"utf8"});
}

bool locale_is_euc_jp(const char* lc_all, const char* lc_ctype, const char* lang) {
  return codeset_is(first_setting(lc_all, lc_ctype, lang), {"eucjp", "ujis"});
}

#endif

}  // namespace vornak
