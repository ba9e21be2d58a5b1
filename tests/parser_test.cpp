#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/parser.h"

namespace vornak {
namespace {

TEST(Parser, StoresEachNumberItReaches) {
  struct Case {
    std::string text;
    Quad before;
    Quad after;
  };
  const Quad old = {11, 22, 33, 44};
  const std::vector<Case> cases = {
      {"192.168.0.255", old, {192, 168, 0, 255}},
      {"10 . 1 . 2 . 3", old, {10, 1, 2, 3}},
      {"\t\v\f 1.\t2 .3. 4 trailing", old, {1, 2, 3, 4}},
      {"1.2.3.4.5", old, {1, 2, 3, 4}},
      {"1.2.3.4x", old, {1, 2, 3, 4}},
      {"300.1.2.3", old, {300, 1, 2, 3}},
      {"-1.0.0.0", old, {-1, 0, 0, 0}},
      {"+5.-0.010.007", old, {5, 0, 10, 7}},
      {"65535.65536.32768.99999", old, {-1, 0, -32768, -31073}},
      {"99999999999999999999999999999999.1.2.3", old, {static_cast<std::int16_t>(0xFFFF), 1, 2, 3}},
      {"192.168.7", old, {192, 168, 7, 44}},
      {"192.168.7.", old, {192, 168, 7, 44}},
      {"1.2.x.4", old, {1, 2, 33, 44}},
      {"1 2.3.4", old, {1, 22, 33, 44}},
      {"1..3.4", old, {1, 22, 33, 44}},
      {"1.- 2.3.4", old, {1, 22, 33, 44}},
      {"1.+.3.4", old, {1, 22, 33, 44}},
      {"- 1.2.3.4", old, old},
      {"", old, old},
      {"# comment", old, old},
      {".1.2.3", old, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Quad quad = c.before;
    parse_quad(c.text, quad);
    EXPECT_EQ(quad, c.after);
  }
}

TEST(Parser, ReadsNoFurtherThanItsText) {
  const std::string line = "1.2.3.4";
  Quad quad = {9, 9, 9, 9};
  parse_quad(std::string_view(line).substr(0, 5), quad);
  EXPECT_EQ(quad, (Quad{1, 2, 3, 9}));
}

}  // namespace
}  // namespace vornak
