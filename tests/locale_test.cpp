#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "run/console.h"
#include "run/language.h"

namespace vornak {
namespace {

TEST(Locale, JapaneseOnlyWhereTheFirstSetLocaleNamesIt) {
  struct Case {
    const char* lc_all = nullptr;       ///< LC_ALL, nullptr where not set
    const char* lc_messages = nullptr;  ///< LC_MESSAGES, likewise
    const char* lang = nullptr;         ///< LANG, likewise
    bool when_none;  ///< the platform's answer where nothing is set
    bool japanese;
  };
  const Case cases[] = {
      {.when_none = false, .japanese = false},  // Linux: no locale is English
      {.when_none = true, .japanese = true},    // MS-DOS: no LANG is Japanese
      {.lc_all = "", .lc_messages = "", .lang = "", .when_none = true, .japanese = true},
      {.lang = "C", .when_none = true, .japanese = false},
      {.lang = "POSIX", .when_none = false, .japanese = false},
      {.lang = "C.UTF-8", .when_none = false, .japanese = false},
      {.lang = "ja_JP.UTF-8", .when_none = false, .japanese = true},
      {.lang = "JA", .when_none = true, .japanese = true},
      {.lang = "ja", .when_none = false, .japanese = true},
      {.lang = "ja@x", .when_none = false, .japanese = true},
      {.lang = "ja.UTF-8", .when_none = false, .japanese = true},
      {.lang = "EN", .when_none = true, .japanese = false},
      // Other languages whose names begin like Japanese: Jamaican, Javanese.
      {.lang = "jam_JM.UTF-8", .when_none = false, .japanese = false},
      {.lang = "jam", .when_none = true, .japanese = false},
      {.lang = "jv_ID.UTF-8", .when_none = false, .japanese = false},
      {.lang = "j", .when_none = true, .japanese = false},
      {.lc_all = "C", .lang = "ja_JP.UTF-8", .when_none = false, .japanese = false},
      {.lc_messages = "ja_JP.eucJP", .lang = "C", .when_none = false, .japanese = true},
      {.lc_all = "", .lc_messages = "de_DE", .lang = "ja_JP.UTF-8", .when_none = false, .japanese = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_messages ? c.lc_messages : "-") + " " +
                 (c.lang ? c.lang : "-"));
    EXPECT_EQ(locale_is_japanese(c.lc_all, c.lc_messages, c.lang, c.when_none), c.japanese);
  }
}

TEST(Locale, CodesetIsKnownByItsWholeNameInAnySpelling) {
  const std::vector<std::pair<const char*, Japanese>> cases = {
      {"UTF-8", Japanese::utf8},          {"utf8", Japanese::utf8},          {"Utf_8", Japanese::utf8},
      {"EUC-JP", Japanese::euc_jp},       {"eucJP", Japanese::euc_jp},       {"ujis", Japanese::euc_jp},
      {"SHIFT_JIS", Japanese::shift_jis}, {"SJIS", Japanese::shift_jis},     {"CP932", Japanese::shift_jis},
      {"WINDOWS-31J", Japanese::shift_jis}, {"932", Japanese::shift_jis},
      // What only begins like one, or goes on past one, is another.
      {"", Japanese::none},               {"utf", Japanese::none},           {"UTF-16", Japanese::none},
      {"UTF-8x", Japanese::none},         {"euc", Japanese::none},           {"EUC-KR", Japanese::none},
      {"eucJPms", Japanese::none},        {"S", Japanese::none},             {"93", Japanese::none},
      {"ANSI_X3.4-1968", Japanese::none}, {"ISO-8859-1", Japanese::none},   {"ASCII", Japanese::none},
  };
  for (const auto& [codeset, japanese] : cases) {
    SCOPED_TRACE(codeset);
    EXPECT_EQ(japanese_in_codeset(codeset), japanese);
  }
}

/// The locale settings of one case, and how the messages are shown on Linux with them.
struct Shown {
  LocaleSettings settings;
  bool english;
  Japanese japanese = Japanese::none;  ///< where not English
  const char* needs = "";              ///< a locale that the case needs installed
};

std::string trace(const LocaleSettings& settings) {
  std::string text;
  for (const auto& [name, value] : {std::pair{"LC_ALL", settings.all}, {"LC_MESSAGES", settings.messages},
                                    {"LC_CTYPE", settings.ctype}, {"LANG", settings.lang}}) {
    if (value != nullptr)
      text += std::string(name) + "=" + value + " ";
  }
  return text;
}

/// Cases whose locales the C library has in a private folder and no other: the system's are never looked at.
class Codesets : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/vornak-locales-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    const char* before = std::getenv("LOCPATH");
    had_path = before != nullptr;
    if (had_path)
      old_path = before;
    setenv("LOCPATH", name, 1);
  }

  void TearDown() override {
    if (had_path)
      setenv("LOCPATH", old_path.c_str(), 1);
    else
      unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
  }

  /// Makes the locale `name` from the source `source` and the character map `charmap`; false where localedef could not.
  bool make(const std::string& name, const std::string& source, const std::string& charmap) {
    const std::string command = "localedef -i " + source + " -f " + charmap + " '" + (dir / name).string() + "' >/dev/null 2>&1";
    // localedef exits 1 for a warning, having made the locale all the same.
    static_cast<void>(std::system(command.c_str()));
    return std::filesystem::exists(dir / name / "LC_CTYPE");
  }

  /// Expects each case shown as it says, the cases that need a missing locale left out and named.
  void expect_shown(const std::vector<Shown>& cases, const std::set<std::string>& missing) {
    std::string skipped;
    for (const Shown& c : cases) {
      SCOPED_TRACE(trace(c.settings));
      if (missing.count(c.needs) > 0) {
        skipped += trace(c.settings) + "(" + c.needs + " missing); ";
        continue;
      }
      const Console console = console_for(c.settings, c.settings);
      EXPECT_EQ(console.english, c.english);
      if (!c.english) {
        EXPECT_EQ(console.out, c.japanese);
        EXPECT_EQ(console.error, c.japanese);
      }
    }
    if (!skipped.empty())
      GTEST_SKIP() << "localedef could not make the locales of " << skipped;
  }

  std::filesystem::path dir;

 private:
  bool had_path = false;
  std::string old_path;
};

TEST_F(Codesets, CharacterTypeChoosesTheEncodingOrEnglishWhereItHasNoJapanese) {
  // Nothing installed: a name that gives its codeset is taken at its word, and one that gives
  // none is the C locale's ASCII, but for ja_JP, which glibc makes EUC-JP.
  const std::vector<Shown> cases = {
      {{}, true},
      {{.lang = "C"}, true},
      {{.lang = "POSIX"}, true},
      {{.lang = "C.UTF-8"}, true},
      {{.lang = "ja_JP.UTF-8"}, false, Japanese::utf8},
      {{.lang = "ja_JP.utf8"}, false, Japanese::utf8},
      {{.lang = "ja_JP.UTF-8@x"}, false, Japanese::utf8},
      {{.lang = "ja_JP.eucJP"}, false, Japanese::euc_jp},
      {{.lang = "ja_JP.EUC-JP"}, false, Japanese::euc_jp},
      {{.lang = "ja_JP.ujis"}, false, Japanese::euc_jp},
      {{.lang = "ja_JP.SJIS"}, false, Japanese::shift_jis},
      {{.lang = "ja_JP"}, false, Japanese::euc_jp},
      {{.lang = "ja_JP@x"}, false, Japanese::euc_jp},
      {{.lang = "JA_jp"}, false, Japanese::euc_jp},
      {{.lang = "ja"}, true},
      {{.lang = "ja_KR"}, true},
      {{.lang = "jam_JM.UTF-8"}, true},
      {{.lang = "jv_ID.UTF-8"}, true},
      // A codeset that only begins like one, or one that has no Japanese.
      {{.lang = "ja_JP."}, true},
      {{.lang = "ja_JP.utf"}, true},
      {{.lang = "ja_JP.euc"}, true},
      {{.lang = "ja_JP.S"}, true},
      {{.lang = "ja_JP.UTF-16"}, true},
      {{.lang = "ja_JP.ISO-8859-1"}, true},
      {{.lang = "ja_JP.ANSI_X3.4-1968"}, true},
      // The language from LC_ALL, LC_MESSAGES, LANG; the character type from LC_ALL, LC_CTYPE, LANG.
      {{.messages = "ja_JP.UTF-8", .lang = "C"}, true},
      {{.messages = "ja_JP.UTF-8", .lang = "C.UTF-8"}, false, Japanese::utf8},
      {{.messages = "ja_JP.UTF-8", .ctype = "C.UTF-8", .lang = "C"}, false, Japanese::utf8},
      {{.messages = "ja_JP.SJIS", .ctype = "ja_JP.eucJP"}, false, Japanese::euc_jp},
      {{.messages = "ja_JP.UTF-8", .ctype = "en_US"}, true},
      {{.ctype = "C.UTF-8", .lang = "ja_JP.SJIS"}, false, Japanese::utf8},
      {{.ctype = "C", .lang = "ja_JP.UTF-8"}, true},
      {{.ctype = "", .lang = "ja_JP.UTF-8"}, false, Japanese::utf8},
      {{.ctype = "ja_JP.UTF-8", .lang = "C"}, true},
      {{.all = "C", .ctype = "C.UTF-8", .lang = "C.UTF-8"}, true},
      {{.all = "ja_JP.eucJP", .messages = "C", .ctype = "ja_JP.UTF-8", .lang = "C"}, false, Japanese::euc_jp},
      {{.all = "", .messages = "", .ctype = "", .lang = "ja_JP.UTF-8"}, false, Japanese::utf8},
      {{.all = "en_US.utf-8", .lang = "ja_JP.UTF-8"}, true},
      {{.messages = "de_DE", .lang = "ja_JP.UTF-8"}, true},
  };
  expect_shown(cases, {});
}

TEST_F(Codesets, InstalledLocaleGivesTheCodesetItsNameLeavesOut) {
  // Made as Debian makes them, but for en_US, which Debian names en_US.UTF-8: a locale of no
  // codeset in its name whose characters are UTF-8.
  std::set<std::string> missing;
  for (const auto& [name, source, charmap] : {std::tuple{"ja_JP", "ja_JP", "EUC-JP"}, {"en_US", "en_US", "UTF-8"},
                                              {"de_DE", "de_DE", "ISO-8859-1"}}) {
    if (!make(name, source, charmap))
      missing.insert(name);
  }
  const std::vector<Shown> cases = {
      {.settings = {.lang = "ja_JP"}, .english = false, .japanese = Japanese::euc_jp, .needs = "ja_JP"},
      {.settings = {.lang = "ja_JP@x"}, .english = false, .japanese = Japanese::euc_jp, .needs = "ja_JP"},
      {.settings = {.messages = "ja_JP.UTF-8", .ctype = "en_US"}, .english = false, .japanese = Japanese::utf8, .needs = "en_US"},
      {.settings = {.messages = "ja_JP", .ctype = "en_US", .lang = "C"}, .english = false, .japanese = Japanese::utf8, .needs = "en_US"},
      {.settings = {.messages = "ja_JP.UTF-8", .lang = "en_US"}, .english = false, .japanese = Japanese::utf8, .needs = "en_US"},
      {.settings = {.messages = "ja_JP.UTF-8", .ctype = "de_DE"}, .english = true, .japanese = Japanese::none, .needs = "de_DE"},
      {.settings = {.all = "en_US", .lang = "ja_JP"}, .english = true, .japanese = Japanese::none, .needs = "en_US"},
      // Installed or not, the name's own codeset is what counts.
      {.settings = {.lang = "ja_JP.euc"}, .english = true, .japanese = Japanese::none, .needs = "ja_JP"},
      {.settings = {.lang = "ja_JP.UTF-8"}, .english = false, .japanese = Japanese::utf8, .needs = "ja_JP"},
  };
  expect_shown(cases, missing);
}

}  // namespace
}  // namespace vornak
