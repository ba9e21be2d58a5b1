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
      {"192.168.0.255", old, {192, 168, 0, 255}, 13, true},
      {"0.0.0.0", old, {0, 0, 0, 0}, 7, true},
      {"255.255.255.255", old, {255, 255, 255, 255}, 15, true},
      {"1.22.133.4", old, {1, 22, 133, 4}, 10, true},
      {"001.020.300.004", old, {1, 20, 300, 4}, 15},
      {"999.0.0.0", old, {999, 0, 0, 0}, 9},
      {"1000.0.0.0", old, {1000, 0, 0, 0}, 10},
      {"0.0.0.1000", old, {0, 0, 0, 1000}, 10},
      {"1.2.3.4-", old, {1, 2, 3, 4}, 7},
      {"1.2.3.+4", old, {1, 2, 3, 4}, 8, true},
      {"10 . 1 . 2 . 3", old, {10, 1, 2, 3}, 14, true},
      {"\t\v\f 1.\t2 .3. 4 trailing", old, {1, 2, 3, 4}, 14},
      {"1.2.3.4.5", old, {1, 2, 3, 4}, 7},
      {"1.2.3.4x", old, {1, 2, 3, 4}, 7},
      {"300.1.2.3", old, {300, 1, 2, 3}, 9},
      {"-1.0.0.0", old, {-1, 0, 0, 0}, 8},
      {"+5.-0.010.007", old, {5, 0, 10, 7}, 13, true},
      {"1.2.3.4 ", old, {1, 2, 3, 4}, 7},
      {" 1.2.3.4", old, {1, 2, 3, 4}, 8},
      {"10.0.0.256", old, {10, 0, 0, 256}, 10},
      {"0.0.0.65536", old, {0, 0, 0, 0}, 11},
      {"65535.65536.32768.99999", old, {-1, 0, -32768, -31073}, 23},
      {"99999999999999999999999999999999.1.2.3", old, {static_cast<std::int16_t>(0xFFFF), 1, 2, 3}, 38},
      {"192.168.7", old, {192, 168, 7, 44}, 9},
      {"192.168.7.", old, {192, 168, 7, 44}, 10},
      {"1.2.x.4", old, {1, 2, 33, 44}, 4},
      {"1 2.3.4", old, {1, 22, 33, 44}, 2},
      {"1..3.4", old, {1, 22, 33, 44}, 2},
      {"1.- 2.3.4", old, {1, 22, 33, 44}, 3},
      {"1.+.3.4", old, {1, 22, 33, 44}, 3},
      {"- 1.2.3.4", old, old, 1},
      {"", old, old, 0},
      {"# comment", old, old, 0},
      {".1.2.3", old, old, 0},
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
