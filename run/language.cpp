#include "run/language.h"

#include <string_view>

namespace vornak {

bool locale_is_japanese(const char* lc_all, const char* lc_messages, const char* lang, bool when_none) {
  const std::string_view name = first_setting(lc_all, lc_messages, lang);
  if (name.empty())
    return when_none;
  // The language is what stands before the territory, the codeset and the modifier: "jam_JM"
  // is Jamaican.
  const std::string_view language = name.substr(0, name.find_first_of("_.@"));
  return language.size() == 2 && lower(language[0]) == 'j' && lower(language[1]) == 'a';
}

}  // namespace vornak
