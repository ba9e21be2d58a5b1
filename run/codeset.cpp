// The codeset a locale's character type takes: a unit of its own, so that an edition that shows
// code page 932 alone (MS-DOS, whose link keeps every function of each unit it takes) takes
// none of it.

#include <initializer_list>
#include <string_view>

#include "run/language.h"
#include "system/edition.h"
#include "system/process.h"

namespace vornak {

namespace {

/// True when `codeset` is `spelling`, which is lower case without hyphens or underscores:
/// "UTF-8", "utf8" and "Utf_8" all are "utf8"; "utf" and "" are not.
bool spelled(std::string_view codeset, std::string_view spelling) {
  std::size_t matched = 0;
  for (const char c : codeset) {
    if (c == '-' || c == '_')
      continue;
    if (matched == spelling.size() || lower(c) != spelling[matched])
      return false;
    ++matched;
  }
  return matched == spelling.size();
}

/// True when `name`, without its codeset and modifier, is `language` and `territory` (lower case).
// Unused where the edition never asks the C library.
[[maybe_unused]] bool names_place(std::string_view name, std::string_view language, std::string_view territory) {
  const std::size_t underscore = name.find('_');
  return underscore != std::string_view::npos && spelled(name.substr(0, underscore), language) &&
         spelled(name.substr(underscore + 1), territory);
}

}  // namespace

Japanese japanese_in_codeset(std::string_view codeset) {
  // Windows names its code pages by number; glibc's Shift_JIS locale is ja_JP.SJIS, and its
  // C library says SHIFT_JIS.
  const struct {
    Japanese japanese;
    std::initializer_list<std::string_view> spellings;
  } known[] = {
      {Japanese::utf8, {"utf8"}},
      {Japanese::euc_jp, {"eucjp", "ujis"}},
      {Japanese::shift_jis, {"sjis", "shiftjis", "cp932", "windows31j", "932"}},
  };
  for (const auto& each : known) {
    for (const std::string_view spelling : each.spellings) {
      if (spelled(codeset, spelling))
        return each.japanese;
    }
  }
  return Japanese::none;
}

Japanese japanese_in_locale(const char* name) {
  std::string_view locale = name;
  if (const auto modifier = locale.find('@'); modifier != std::string_view::npos)
    locale.remove_suffix(locale.size() - modifier);
  if (const auto point = locale.find('.'); point != std::string_view::npos)
    return japanese_in_codeset(locale.substr(point + 1));
  // No locale at all is the C locale, whose ASCII has no Japanese; an empty name would have the
  // C library read the settings itself.
  if (locale.empty())
    return Japanese::none;
  if constexpr (asks_locale_codeset) {
    if (const char* codeset = locale_codeset(name))
      return japanese_in_codeset(codeset);
    // glibc's ja_JP is EUC-JP (its locale.alias says so): where it is not installed, the user
    // who names it still reads EUC-JP. Any other name that the C library lacks leaves it in the
    // C locale.
    if (names_place(locale, "ja", "jp"))
      return Japanese::euc_jp;
  }
  return Japanese::none;
}

}  // namespace vornak
