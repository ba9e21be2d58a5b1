#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "input/bytes.h"

namespace vornak {

/// The four numbers of a dotted address, first place first, each a 16-bit signed value.
using Quad = std::array<std::int16_t, 4>;

/// What parse_quad() read.
struct Parsed {
  std::size_t read;  ///< bytes, all of them digits, signs, points or blanks
  bool address;      ///< the text is a dotted address and nothing more: four numbers from 0 to 255, no blank before them or behind
  bool operator==(const Parsed&) const = default;
};

/// Stores the numbers of "%d.%d.%d.%d" at the start of `text`, which ends at its first NUL, into `quad` place by place, leaving every place it does not reach as it was.
Parsed parse_quad(const char* text, Quad& quad);

/// The four bytes of an address of four numbers from 0 to 255 as they stand in memory, first place first, in a word.
struct AddressBytes {
  std::uint32_t word;
};

/// The bytes of `quad`: the low 8 bits of each place.
inline AddressBytes bytes_of(const Quad& quad) {
  std::uint32_t word = 0;
  for (std::size_t place = 0; place < quad.size(); ++place)
    word |= (static_cast<std::uint32_t>(quad[place]) & 0xFFU) << byte_shift<std::uint32_t>(place);
  return {word};
}

/// The address whose places are `address`'s bytes.
inline Quad quad_of(AddressBytes address) {
  Quad quad{};
  for (std::size_t place = 0; place < quad.size(); ++place)
    quad[place] = static_cast<std::int16_t>(address.word >> byte_shift<std::uint32_t>(place) & 0xFFU);
  return quad;
}

/// True when `quad`, four numbers from 0 to 255, is a netmask: ones from the first place's highest bit, then zeros, some of each (255.255.255.0, 255.255.255.252, 128.0.0.0).
// 255.255.255.255 is left out: it is the broadcast address of every network. So is 0.0.0.0,
// a mask of no bit that nobody writes as one; as an address it is no broadcast address either.
bool is_netmask(const Quad& quad);

/// Reads the usual line at `text`, four numbers of one to three digits with a point between each two and then a CR or an LF, calling `take(place, value)` for each number as it is read, first place first; the bytes before its line end, or 0 for any other line, after which the values taken are none of its.
template <class Take>
inline std::size_t read_line(const char* text, Take&& take);

/// Reads the usual line at `text` where it is an address, each number at most 255, into `address`; the bytes before its line end, or 0, leaving `address` as it was, for any other line.
inline std::size_t read_address(const char* text, AddressBytes& address);

/// Reads the usual line at `text` as parse_quad() reads it with a NUL in place of the line end; false, leaving `quad` as it was, for any other line.
inline bool parse_line(const char* text, Quad& quad, Parsed& parsed);

namespace parsing {

/// The value of a decimal digit; above 9 for any other byte.
constexpr unsigned digit_value(char c) {
  return static_cast<unsigned char>(c) - unsigned{'0'};
}

/// What may stand behind a number of the usual line.
enum class After {
  point,     ///< a point, behind each of the first three
  line_end,  ///< a CR or an LF, behind the fourth
};

/// True when `value`, a digit_value(), is that of a byte that may stand behind a number.
template <After after>
constexpr bool may_follow(unsigned value) {
  // Compared as digit values, which read_part() has already taken: compared as bytes, they
  // would cost each entry more. The values of bytes below '0' wrap round.
  constexpr unsigned point = digit_value('.');
  constexpr unsigned cr = digit_value('\r');
  constexpr unsigned lf = digit_value('\n');
  if constexpr (after == After::point) {
    return value == point;
  } else {
    return value == cr || value == lf;
  }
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

/// Reads the number of `place` at `at` as read_part() does and hands it to `take`; the byte behind it, or nullptr where the text is no such number.
template <After after, class Take>
[[gnu::always_inline]] inline const char* take_part(const char* at, std::size_t place, Take& take) {
  unsigned value = 0;
  at = read_part<after>(at, value);
  if (at != nullptr)
    take(place, value);
  return at;
}

}  // namespace parsing

// Defined here and always inlined: the reader takes nearly every entry of a list through it,
// and a call would cost more than some of the lines it reads.
template <class Take>
[[gnu::always_inline]] inline std::size_t read_line(const char* text, Take&& take) {
  using namespace parsing;
  const char* at = take_part<After::point>(text, 0, take);
  if (at != nullptr)
    at = take_part<After::point>(at + 1, 1, take);
  if (at != nullptr)
    at = take_part<After::point>(at + 1, 2, take);
  if (at != nullptr)
    at = take_part<After::line_end>(at + 1, 3, take);
  return at == nullptr ? 0 : static_cast<std::size_t>(at - text);
}

[[gnu::always_inline]] inline std::size_t read_address(const char* text, AddressBytes& address) {
  // Packed as they are read, so that no number is kept to the end.
  unsigned seen = 0;
  std::uint32_t word = 0;
  const std::size_t read = read_line(text, [&](std::size_t place, unsigned value) {
    seen |= value;
    word |= std::uint32_t{value} << byte_shift<std::uint32_t>(place);
  });
  // Numbers of three digits are below 1024: above 255 exactly where the OR of them is.
  if (read == 0 || seen > 255)
    return 0;
  address.word = word;
  return read;
}

[[gnu::always_inline]] inline bool parse_line(const char* text, Quad& quad, Parsed& parsed) {
  Quad values{};
  unsigned seen = 0;
  const std::size_t read = read_line(text, [&](std::size_t place, unsigned value) {
    seen |= value;
    values[place] = static_cast<std::int16_t>(value);
  });
  if (read == 0)
    return false;
  quad = values;
  parsed = {read, seen <= 255};
  return true;
}

}  // namespace vornak
