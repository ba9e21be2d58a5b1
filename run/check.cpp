#include "run/check.h"

#include <cstddef>

#include "system/decimal.h"
#include "system/edition.h"

namespace vornak {

namespace {

/// The width of the `end - start` bytes of `line` from `start` as the screen shows them, a
/// separator's blank at their end left out; a Shift_JIS byte takes a column.
std::size_t width(const char* line, std::size_t start, std::size_t end) {
  return end - start - (line[end - 1] == ' ' ? 1 : 0);
}

/// Says the `used` bytes of `line`, broken behind the separator `comma`, two bytes in either
/// language, into lines that fit the screen, each as full as fits.
// The first two parts and the next are always narrower than the screen, so the line never
// breaks at the part separator that ends the second: the separator alone is looked for.
// Unused where the edition's screen takes any line.
[[maybe_unused]] void say_broken(Console& console, const char* line, std::size_t used, const char* comma) {
  std::size_t start = 0;  // of the line not yet said
  std::size_t fits = 0;   // behind the last separator
  for (std::size_t at = 2; at <= used; ++at) {
    if (at < used && (line[at - 2] != comma[0] || line[at - 1] != comma[1]))
      continue;
    if (width(line, start, at) > error_columns && fits > start) {
      say(console, {line + start, width(line, start, fits)});
      start = fits;
    }
    fits = at;
  }
  say(console, {line + start, used - start});
}

}  // namespace

// Out of line: inlined into the run, it took more of MS-DOS's one segment than its call.
[[gnu::noinline]] void say_checked(Console& console, unsigned long entries, unsigned long warnings, const OutputSet& outputs) {
  // Below 4 GiB on every platform: a file of the most entries holds a few MiB.
  unsigned long values[2 + format_count] = {entries, warnings};
  for (std::size_t slot = 0; slot < format_count; ++slot)
    values[2 + slot] = static_cast<unsigned long>(outputs.each[slot].stream.length);
  // The message's bytes end in a NUL. Each %s takes the next value: six numbers, each of decimal_digits at most.
  char line[256 + 6 * decimal_digits];
  std::size_t used = 0;
  const unsigned long* value = values;
  for (const char* at = text_of(console, checked, false).data(); *at != '\0'; ++at) {
    if (at[0] != '%' || at[1] != 's') {
      line[used++] = *at;
      continue;
    }
    ++at;
    used += decimal(*value++, line + used);
  }
  // The numbers of a large list make the line wider than a narrow screen, which standard output
  // shares with standard error: it is broken between its parts, as a warning is between words.
  // cppcheck-suppress knownConditionTrueFalse ; the edition's screen, known when it is built
  if constexpr (error_columns > 0) {
    say_broken(console, line, used, text_of(console, separator, false).data());
  } else {
    say(console, {line, used});
  }
}

}  // namespace vornak
