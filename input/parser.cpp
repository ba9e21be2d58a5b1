#include "input/parser.h"

namespace vornak {

namespace {

bool is_space(char c) {
  // Most bytes of a list are digits and points, above the blank: one comparison settles them.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (byte == ' ' || (byte >= '\t' && byte <= '\r'));
}

/// The value of a decimal digit; above 9 for any other byte.
unsigned digit_value(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'};
}

const char* skip_space(const char* at, const char* end) {
  while (at != end && is_space(*at))
    ++at;
  return at;
}

}  // namespace

std::size_t parse_quad(std::string_view text, Quad& quad) {
  const char* at = text.data();
  const char* const end = at + text.size();
  // Each test is ordered so that the common text, digits and points alone, takes the fewest.
  for (std::size_t place = 0;;) {
    if (at == end)
      return static_cast<std::size_t>(at - text.data());
    bool negative = false;
    if (digit_value(*at) > 9) {
      // Blanks, then a sign, may stand before the digits.
      at = skip_space(at, end);
      if (at != end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';
      if (at == end || digit_value(*at) > 9)
        return static_cast<std::size_t>(at - text.data());
    }
    // Unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so a digit string of any
    // length reduces correctly as it is read.
    unsigned value = 0;
    do {
      value = value * 10U + digit_value(*at);
      ++at;
    } while (at != end && digit_value(*at) <= 9);
    if (negative)
      value = 0U - value;
    quad[place] = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    if (++place == quad.size())
      return static_cast<std::size_t>(at - text.data());
    if (at != end && *at != '.')
      at = skip_space(at, end);
    if (at == end || *at != '.')
      return static_cast<std::size_t>(at - text.data());
    ++at;
  }
}

}  // namespace vornak
