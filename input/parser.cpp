#include "input/parser.h"

namespace vornak {

using parsing::digit_value;

namespace {

/// True for a blank, a tab or another of the bytes 09h to 0Dh.
bool is_space(char c) {
  // Most bytes of a list are digits and points, above the blank: one comparison settles them.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (byte == ' ' || (byte >= '\t' && byte <= '\r'));
}

/// The first byte at or behind `at` that is no white space.
const char* skip_space(const char* at) {
  while (is_space(*at))
    ++at;
  return at;
}

/// Reads the digits at `at`, at least one, into `value`; returns the first byte behind them.
const char* read_digits(const char* at, unsigned& value) {
  // Unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so a digit string of any
  // length reduces correctly as it is read.
  unsigned number = digit_value(*at);
  for (unsigned digit = digit_value(*++at); digit <= 9; digit = digit_value(*++at))
    number = number * 10U + digit;
  value = number;
  return at;
}

/// Reads blanks, a sign and then the digits at `at` into `value`, moving `at` past what it read; false when no digit follows the blanks and the sign.
bool read_signed(const char*& at, unsigned& value) {
  at = skip_space(at);
  const bool negative = *at == '-';
  if (negative || *at == '+')
    ++at;
  if (digit_value(*at) > 9)
    return false;
  at = read_digits(at, value);
  if (negative)
    value = 0U - value;
  return true;
}

}  // namespace

bool is_netmask(const Quad& quad) {
  // Place by place: each one a run of ones from its highest bit (0 and 255 among them), and
  // each behind one that is not 255 a 0. A word of the four in the order of their bits would
  // take a byte swap, which a 386 lacks, and more code in the 16-bit MS-DOS edition.
  unsigned before = 255;
  for (const std::int16_t number : quad) {
    const unsigned zeros = 255U - static_cast<unsigned>(number);
    if ((zeros & (zeros + 1)) != 0 || (before != 255 && number != 0))
      return false;
    before = static_cast<unsigned>(number);
  }
  return quad[0] != 0 && quad[3] != 255;
}

Parsed parse_quad(const char* text, Quad& quad) {
  // The closing NUL is neither digit, sign, blank nor point, so no test looks for the end.
  // Each test is ordered so that the common text, digits and points alone, takes the fewest.
  const char* at = text;
  // Every value read, ORed: above 255 (a minus sign makes it so) when any was out of range.
  unsigned seen = 0;
  for (std::size_t place = 0;;) {
    unsigned value = 0;
    if (digit_value(*at) <= 9) {
      at = read_digits(at, value);
    } else if (!read_signed(at, value)) {
      return {static_cast<std::size_t>(at - text), false};
    }
    seen |= value;
    quad[place] = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    if (++place == quad.size())
      return {static_cast<std::size_t>(at - text), *at == '\0' && seen <= 255 && !is_space(*text)};
    if (*at != '.')
      at = skip_space(at);
    if (*at != '.')
      return {static_cast<std::size_t>(at - text), false};
    ++at;
  }
}

}  // namespace vornak
