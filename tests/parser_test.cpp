#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/parser.h"

namespace vornak {
namespace {

TEST(Parser, StoresEachNumberItReachesAndTellsHowFarItReadAndWhetherItWasAnAddress) {
  struct Case {
    std::string text;
    Quad before;
    Quad after;
    std::size_t read;  ///< bytes the parser took, none of which needs escaping anywhere
    bool address = false;  ///< four numbers from 0 to 255 and nothing else, no blank before them
  };
  const Quad old = {11, 22, 33, 44};
  const std::vector<Case> cases = {
      {.text = "192.168.0.255", .before = old, .after = {192, 168, 0, 255}, .read = 13, .address = true},
      {.text = "0.0.0.0", .before = old, .after = {0, 0, 0, 0}, .read = 7, .address = true},
      {.text = "255.255.255.255", .before = old, .after = {255, 255, 255, 255}, .read = 15, .address = true},
      {.text = "1.22.133.4", .before = old, .after = {1, 22, 133, 4}, .read = 10, .address = true},
      {.text = "001.020.300.004", .before = old, .after = {1, 20, 300, 4}, .read = 15},
      {.text = "999.0.0.0", .before = old, .after = {999, 0, 0, 0}, .read = 9},
      {.text = "1000.0.0.0", .before = old, .after = {1000, 0, 0, 0}, .read = 10},
      {.text = "0.0.0.1000", .before = old, .after = {0, 0, 0, 1000}, .read = 10},
      {.text = "1.2.3.4-", .before = old, .after = {1, 2, 3, 4}, .read = 7},
      {.text = "1.2.3.+4", .before = old, .after = {1, 2, 3, 4}, .read = 8, .address = true},
      {.text = "10 . 1 . 2 . 3", .before = old, .after = {10, 1, 2, 3}, .read = 14, .address = true},
      {.text = "\t\v\f 1.\t2 .3. 4 trailing", .before = old, .after = {1, 2, 3, 4}, .read = 14},
      {.text = "1.2.3.4.5", .before = old, .after = {1, 2, 3, 4}, .read = 7},
      {.text = "1.2.3.4x", .before = old, .after = {1, 2, 3, 4}, .read = 7},
      {.text = "300.1.2.3", .before = old, .after = {300, 1, 2, 3}, .read = 9},
      {.text = "-1.0.0.0", .before = old, .after = {-1, 0, 0, 0}, .read = 8},
      {.text = "+5.-0.010.007", .before = old, .after = {5, 0, 10, 7}, .read = 13, .address = true},
      {.text = "1.2.3.4 ", .before = old, .after = {1, 2, 3, 4}, .read = 7},
      {.text = " 1.2.3.4", .before = old, .after = {1, 2, 3, 4}, .read = 8},
      {.text = "10.0.0.256", .before = old, .after = {10, 0, 0, 256}, .read = 10},
      {.text = "0.0.0.65536", .before = old, .after = {0, 0, 0, 0}, .read = 11},
      {.text = "65535.65536.32768.99999", .before = old, .after = {-1, 0, -32768, -31073}, .read = 23},
      {.text = "99999999999999999999999999999999.1.2.3", .before = old, .after = {static_cast<std::int16_t>(0xFFFF), 1, 2, 3}, .read = 38},
      {.text = "192.168.7", .before = old, .after = {192, 168, 7, 44}, .read = 9},
      {.text = "192.168.7.", .before = old, .after = {192, 168, 7, 44}, .read = 10},
      {.text = "1.2.x.4", .before = old, .after = {1, 2, 33, 44}, .read = 4},
      {.text = "1 2.3.4", .before = old, .after = {1, 22, 33, 44}, .read = 2},
      {.text = "1..3.4", .before = old, .after = {1, 22, 33, 44}, .read = 2},
      {.text = "1.- 2.3.4", .before = old, .after = {1, 22, 33, 44}, .read = 3},
      {.text = "1.+.3.4", .before = old, .after = {1, 22, 33, 44}, .read = 3},
      {.text = "- 1.2.3.4", .before = old, .after = old, .read = 1},
      {.text = "", .before = old, .after = old, .read = 0},
      {.text = "# comment", .before = old, .after = old, .read = 0},
      {.text = ".1.2.3", .before = old, .after = old, .read = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Quad quad = c.before;
    const Parsed parsed = parse_quad(c.text.c_str(), quad);
    EXPECT_EQ(parsed.read, c.read);
    EXPECT_EQ(parsed.address, c.address);
    EXPECT_EQ(quad, c.after);
  }
}

TEST(Parser, NetmaskIsOnesFromTheFirstBitThenZeros) {
  const std::vector<std::pair<Quad, bool>> cases = {
      {{255, 255, 255, 0}, true},     {{255, 255, 0, 0}, true},       {{255, 0, 0, 0}, true},
      {{255, 255, 255, 252}, true},   {{255, 255, 255, 254}, true},   {{255, 255, 255, 128}, true},
      {{255, 255, 128, 0}, true},     {{255, 254, 0, 0}, true},       {{128, 0, 0, 0}, true},
      {{254, 0, 0, 0}, true},
      // The broadcast address of every network, and a mask of no bit.
      {{255, 255, 255, 255}, false},  {{0, 0, 0, 0}, false},
      // A gap, a one behind the zeros, or ones that start below the first bit.
      {{255, 0, 255, 0}, false},      {{255, 255, 254, 255}, false},  {{255, 255, 255, 253}, false},
      {{255, 255, 255, 1}, false},    {{127, 0, 0, 0}, false},        {{0, 255, 255, 0}, false},
      {{255, 255, 192, 128}, false},  {{10, 0, 0, 0}, false},         {{192, 168, 1, 0}, false},
      {{10, 0, 0, 2}, false},         {{255, 255, 255, 127}, false},
  };
  for (const auto& [quad, netmask] : cases) {
    SCOPED_TRACE(std::to_string(quad[0]) + "." + std::to_string(quad[1]) + "." + std::to_string(quad[2]) + "." +
                 std::to_string(quad[3]));
    EXPECT_EQ(is_netmask(quad), netmask);
  }
}

TEST(Parser, ReadsNoFurtherThanItsText) {
  const std::string line("1.2.3\0.4", 8);
  Quad quad = {9, 9, 9, 9};
  EXPECT_EQ(parse_quad(line.c_str(), quad).read, 5U);
  EXPECT_EQ(quad, (Quad{1, 2, 3, 9}));
}

}  // namespace
}  // namespace vornak
