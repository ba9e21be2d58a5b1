#include "input/parser.h"

#include <cstddef>

namespace vornak {

namespace {

bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

void skip_space(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_space(text[at]))
    ++at;
}

/// Reads an optionally signed decimal number at `at`, modulo 65536; false when no digit follows.
bool read_number(std::string_view text, std::size_t& at, std::int16_t& number) {
  skip_space(text, at);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size() || !is_digit(text[at]))
    return false;
  // Unsigned 16-bit arithmetic wraps, so a digit string of any length reduces as it is read.
  std::uint16_t value = 0;
  while (at < text.size() && is_digit(text[at])) {
    value = static_cast<std::uint16_t>(value * 10U + static_cast<unsigned>(text[at] - '0'));
    ++at;
  }
  if (negative)
    value = static_cast<std::uint16_t>(0U - value);
  number = static_cast<std::int16_t>(value);
  return true;
}

}  // namespace

void parse_quad(std::string_view text, Quad& quad) {
  std::size_t at = 0;
  for (std::size_t place = 0; place < quad.size(); ++place) {
    if (place > 0) {
      skip_space(text, at);
      if (at == text.size() || text[at] != '.')
        return;
      ++at;
    }
    if (!read_number(text, at, quad[place]))
      return;
  }
}

}  // namespace vornak
