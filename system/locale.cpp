// Shared by the platforms: only the POSIX one reads locale settings, but the rule is tested
// on its own.

#include "system/system.h"

namespace vornak {

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = "";
  for (const char* setting : {lc_all, lc_ctype, lang}) {
    if (setting != nullptr && *setting != '\0') {
      name = setting;
      break;
    }
  }
  std::string_view codeset(name);
  const auto point = codeset.find('.');
  if (point == std::string_view::npos)
    return false;
  codeset.remove_prefix(point + 1);
  if (const auto modifier = codeset.find('@'); modifier != std::string_view::npos)
    codeset.remove_suffix(codeset.size() - modifier);
  // "UTF-8", "utf8" and "Utf-8" all name it.
  constexpr std::string_view utf8 = "utf8";
  std::size_t matched = 0;
  for (const char c : codeset) {
    if (c == '-')
      continue;
    if (matched == utf8.size() || lower(c) != utf8[matched])
      return false;
    ++matched;
  }
  return matched == utf8.size();
}

}  // namespace vornak
