#include <gtest/gtest.h>

#include "run/language.h"

namespace vornak {
namespace {

TEST(Locale, Utf8FollowsTheFirstLocaleSettingThatIsSet) {
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, nullptr, "ja_JP.utf8", true},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "ja_JP.SJIS", false},
      {nullptr, nullptr, "ja_JP", false},
      {nullptr, nullptr, "UTF-8", false},
      {nullptr, nullptr, "en_US.UTF-16", false},
      {nullptr, "C.UTF-8", "ja_JP.SJIS", true},
      {"C", "C.UTF-8", "C.UTF-8", false},
      {"", "", "C.UTF-8", true},
      {"en_US.utf-8", nullptr, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  }
}

}  // namespace
}  // namespace vornak
