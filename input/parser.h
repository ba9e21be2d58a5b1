#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vornak {

/// The four numbers of a dotted address, first place first, each a 16-bit signed value.
using Quad = std::array<std::int16_t, 4>;

/// What parse_quad() read.
struct Parsed {
  std::size_t read;  ///< bytes, all of them digits, signs, points or blanks
  bool address;      ///< the text is a dotted address and nothing more: four numbers from 0 to 255, no blank before them or behind
};

/// Stores the numbers of "%d.%d.%d.%d" at the start of `text`, which ends at its first NUL, into `quad` place by place, leaving every place it does not reach as it was.
inline Parsed parse_quad(const char* text, Quad& quad);

// Defined here and always inlined: the loop over the entries spends much of its time here,
// and a call would cost more than the copy in the warnings takes.
namespace parsing {

/// True for a blank, a tab or another of the bytes 09h to 0Dh.
inline bool is_space(char c) {
  // Most bytes of a list are digits and points, above the blank: one comparison settles them.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= ' ' && (byte == ' ' || (byte >= '\t' && byte <= '\r'));
}

/// The value of a decimal digit; above 9 for any other byte.
constexpr unsigned digit_value(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'};
}

/// The first byte at or behind `at` that is no white space.
inline const char* skip_space(const char* at) {
  while (is_space(*at))
    ++at;
  return at;
}

/// Reads the digits at `at`, at least one, into `value`; returns the first byte behind them.
inline const char* read_digits(const char* at, unsigned& value) {
  // Unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so a digit string of any
  // length reduces correctly as it is read.
  unsigned number = digit_value(*at);
  for (unsigned digit = digit_value(*++at); digit <= 9; digit = digit_value(*++at))
    number = number * 10U + digit;
  value = number;
  return at;
}

/// Reads blanks, a sign and then the digits at `at` into `value`, moving `at` past what it read; false when no digit follows the blanks and the sign.
inline bool read_signed(const char*& at, unsigned& value) {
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

/// What may stand behind a number of the usual text.
enum class After {
  point,     ///< a point, behind each of the first three
  nul,       ///< the NUL that closes an entry's text
  line_end,  ///< a CR or an LF, where the text is read in the list itself
};

/// True when `value`, a digit_value(), is that of a byte that may stand behind a number.
template <After after>
constexpr bool may_follow(unsigned value) {
  if constexpr (after == After::point)
    return value == digit_value('.');
  else if constexpr (after == After::nul)
    return value == digit_value('\0');
  else
    return value == digit_value('\r') || value == digit_value('\n');
}

/// Reads a number of one to three digits at `at` into `value`; the byte behind it, which must be one of `after`, or nullptr where the text is not so.
template <After after>
[[gnu::always_inline]] inline const char* read_part(const char* at, unsigned& value) {
  // By place, not in a loop, and each byte tested once: the byte behind the digits, known to
  // be none, is only compared with what may follow. The numbers of an address have one to
  // three digits, and a loop would add a step and a test to each of them.
  const unsigned first = digit_value(at[0]);
  if (first > 9)
    return nullptr;
  const unsigned second = digit_value(at[1]);
  if (second > 9) {
    value = first;
    return may_follow<after>(second) ? at + 1 : nullptr;
  }
  const unsigned third = digit_value(at[2]);
  if (third > 9) {
    value = first * 10U + second;
    return may_follow<after>(third) ? at + 2 : nullptr;
  }
  value = (first * 10U + second) * 10U + third;
  return may_follow<after>(digit_value(at[3])) ? at + 3 : nullptr;
}

/// Reads the usual text at `text`, four numbers of one to three digits with a point between each two, then `last`, as parse_quad() reads the same text closed by a NUL; false, leaving `quad` as it was, for any other text.
template <After last>
[[gnu::always_inline]] inline bool parse_plain(const char* text, Quad& quad, Parsed& parsed) {
  unsigned first = 0;
  unsigned second = 0;
  unsigned third = 0;
  unsigned fourth = 0;
  const char* at = read_part<After::point>(text, first);
  if (at != nullptr)
    at = read_part<After::point>(at + 1, second);
  if (at != nullptr)
    at = read_part<After::point>(at + 1, third);
  if (at != nullptr)
    at = read_part<last>(at + 1, fourth);
  if (at == nullptr)
    return false;
  quad = {static_cast<std::int16_t>(first), static_cast<std::int16_t>(second), static_cast<std::int16_t>(third),
          static_cast<std::int16_t>(fourth)};
  parsed = {static_cast<std::size_t>(at - text), (first | second | third | fourth) <= 255};
  return true;
}

}  // namespace parsing

[[gnu::always_inline]] inline Parsed parse_quad(const char* text, Quad& quad) {
  using namespace parsing;
  // Nearly every entry of a list is the usual text, which needs none of the tests for blanks,
  // signs and long numbers below.
  Parsed parsed{};
  if (parse_plain<After::nul>(text, quad, parsed))
    return parsed;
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
