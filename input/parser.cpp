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

void parse_quad(std::string_view text, Quad& quad) {
  const char* at = text.data();
  const char* const end = at + text.size();
  for (auto& place : quad) {
    if (&place != &quad[0]) {
      at = skip_space(at, end);
      if (at == end || *at != '.')
        return;
      ++at;
    }
    at = skip_space(at, end);
    if (at == end)
      return;
    const bool negative = *at == '-';
    if (negative || *at == '+')
      ++at;
    // Unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so a digit string of any
    // length reduces correctly as it is read.
    const char* const digits = at;
    unsigned value = 0;
    for (unsigned digit = 0; at != end && (digit = digit_value(*at)) <= 9; ++at)
      value = value * 10U + digit;
    if (at == digits)
      return;
    if (negative)
      value = 0U - value;
    place = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  }
}

}  // namespace vornak
