#include "run/language.h"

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

}  // namespace

bool locale_is_english(const char* lc_all, const char* lc_messages, const char* lang) {
  const std::string_view name = first_setting(lc_all, lc_messages, lang);
  // The language is what stands before the territory, the codeset and the modifier.
  const std::string_view language = name.substr(0, name.find_first_of("_.@"));
  if (language.empty() || language == "C" || language == "POSIX")
    return false;
  return !(language.size() >= 2 && lower(language[0]) == 'j' && lower(language[1]) == 'a');
}

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  std::string_view codeset(first_setting(lc_all, lc_ctype, lang));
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
