#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/warnings.h"

namespace vornak {
namespace {

TEST(Warnings, FullWidthDigitIsFoundInTheEncodingTheLineIsIn) {
  struct Case {
    const char* what;
    std::string line;
    std::string bytes;  ///< the digit as the line holds it; empty for none
  };
  const std::vector<Case> cases = {
      {"UTF-8 one", "10.1.\xEF\xBC\x91" "1.255", "\xEF\xBC\x91"},
      {"UTF-8 zero", "\xEF\xBC\x90", "\xEF\xBC\x90"},
      {"UTF-8 nine, the first of two", "1.\xEF\xBC\x99\xEF\xBC\x92", "\xEF\xBC\x99"},
      {"UTF-8 cut off at the end", "10.1.\xEF\xBC", ""},
      {"UTF-8 full-width colon, beside the digits", "\xEF\xBC\x9A", ""},
      {"UTF-8 full-width slash, before them", "\xEF\xBC\x8F", ""},
      {"UTF-8 other text", "# \xE6\x9D\xB1\xE4\xBA\xAC", ""},
      {"Shift_JIS one", "10.1.\x82\x50" "1.255", "\x82\x50"},
      {"Shift_JIS zero", "\x82\x4F", "\x82\x4F"},
      {"Shift_JIS nine", "\x82\x58", "\x82\x58"},
      {"Shift_JIS full-width letter A, behind the digits", "\x82\x60", ""},
      {"Shift_JIS character whose second byte is 82", "\x93\x82\x4F", ""},
      {"Shift_JIS digit behind a character whose second byte is 82", "\x93\x82\x82\x51", "\x82\x51"},
      {"Shift_JIS digit behind half-width katakana", "\xB1\x82\x53", "\x82\x53"},
      {"EUC-JP one", "10.1.\xA3\xB1" "1.255", "\xA3\xB1"},
      {"EUC-JP nine behind a kanji", "\xC5\xEC\xA3\xB9", "\xA3\xB9"},
      {"EUC-JP full-width letter A", "\xA3\xC1", ""},
      {"EUC-JP digit behind a character of three bytes", "\x8F\xA3\xB0\xA3\xB2", "\xA3\xB2"},
      {"ASCII digits", "10.1.1.255", ""},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::string(find_wide_digit(c.line)), c.bytes);
  }
}

}  // namespace
}  // namespace vornak
