#include "run/language.h"

#include <string_view>

namespace vornak {

bool locale_is_japanese(const char* lc_all, const char* lc_messages, const char* lang, bool when_none) {
  const std::string_view name = first_setting(lc_all, lc_messages, lang);
  if (name.empty())
    return when_none;
  // The language is what stands before the territory, the codeset and the modifier: "jam_JM"
  // is Jamaican.
  const char after = name.size() > 2 ? name[2] : '\0';
  return name.size() >= 2 && lower(name[0]) == 'j' && lower(name[1]) == 'a' &&
         (after == '\0' || after == '_' || after == '.' || after == '@');
}

}  // namespace vornak
