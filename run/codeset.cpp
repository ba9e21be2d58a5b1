// The codeset a locale names: a unit of its own, so that an edition that shows code page 932
// alone (MS-DOS, whose link keeps every function of each unit it takes) takes none of it.

#include <initializer_list>
#include <string_view>

#include "run/language.h"

namespace vornak {

namespace {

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

}  // namespace

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  return codeset_is(first_setting(lc_all, lc_ctype, lang), {"utf8"});
}

bool locale_is_euc_jp(const char* lc_all, const char* lc_ctype, const char* lang) {
  return codeset_is(first_setting(lc_all, lc_ctype, lang), {"eucjp", "ujis"});
}

}  // namespace vornak
