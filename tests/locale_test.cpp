/*
 * Checks how a UTF-8, a Japanese and an EUC-JP answer are drawn from locale settings, using tables
 * of inputs and expected results. The settings go in as plain arguments in order of precedence,
 * LC_ALL first and LANG last, so the tests set no environment variables. Rows share no state, and
 * a new case is one more row.
 */
#include <gtest/gtest.h>

#include "run/language.h"

namespace vornak {
namespace {

TEST(Locale, Utf8FollowsTheFirstLocaleSettingThatIsSet) {
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    bool utf8;
  };
  // The charset counts only after a dot: a bare "UTF-8" gives false, while "de_DE.UTF-8@euro"
  // gives true despite its modifier. The setting that wins decides even if it names no charset, so
  // LC_ALL "C" beats "C.UTF-8" in both others.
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
    // Null becomes "-" first, because building a std::string from a null pointer is undefined.
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8);
  }
}

TEST(Locale, JapaneseOnlyWhereTheFirstSetLocaleNamesIt) {
  struct Case {
    const char *lc_all, *lc_messages, *lang;
    bool when_none;  ///< the platform's answer where nothing is set
    bool japanese;
  };
  // `when_none` must not outweigh a setting that is present: "C" and "EN" give false although it
  // is true.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false, false},  // Linux: no locale is English
      {nullptr, nullptr, nullptr, true, true},    // MS-DOS: no LANG is Japanese
      {"", "", "", true, true},
      {nullptr, nullptr, "C", true, false},
      {nullptr, nullptr, "POSIX", false, false},
      {nullptr, nullptr, "C.UTF-8", false, false},
      {nullptr, nullptr, "ja_JP.UTF-8", false, true},
      {nullptr, nullptr, "JA", true, true},
      {nullptr, nullptr, "ja", false, true},
      {nullptr, nullptr, "EN", true, false},
      {"C", nullptr, "ja_JP.UTF-8", false, false},
      {nullptr, "ja_JP.eucJP", "C", false, true},
      {"", "de_DE", "ja_JP.UTF-8", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_messages ? c.lc_messages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(locale_is_japanese(c.lc_all, c.lc_messages, c.lang, c.when_none), c.japanese);
  }
}

TEST(Locale, EucJpFollowsTheFirstLocaleSettingThatIsSet) {
  struct Case {
    const char *lc_all, *lc_ctype, *lang;
    bool euc_jp;
  };
  // The charset decides, not the language: "ja_JP.SJIS" gives false.
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.eucJP", true}, {nullptr, nullptr, "ja_JP.EUC-JP", true},
      {nullptr, nullptr, "ja_JP.ujis", true},  {nullptr, nullptr, "ja_JP.SJIS", false},
      {nullptr, nullptr, "ja_JP.UTF-8", false}, {"C", nullptr, "ja_JP.eucJP", false},
      {nullptr, "ja_JP.eucJP@x", "C", true},   {nullptr, nullptr, "eucJP", false},
  };
  for (const Case& c : cases) {
    // Two rows share the LANG "ja_JP.eucJP" and so this trace; the expected value tells them
    // apart.
    SCOPED_TRACE(c.lang);
    EXPECT_EQ(locale_is_euc_jp(c.lc_all, c.lc_ctype, c.lang), c.euc_jp);
  }
}

}  // namespace
}  // namespace vornak
