#include "run/check.h"

#include <cstddef>

#include "system/edition.h"

namespace vornak {

// Out of line: inlined into the run, it took more of MS-DOS's one segment than its call.
[[gnu::noinline]] void say_checked(Console& console, unsigned long entries, unsigned long warnings, const OutputSet& outputs) {
  // Below 4 GiB on every platform: a file of the most entries holds a few MiB.
  unsigned long values[2 + format_count] = {entries, warnings};
  for (std::size_t slot = 0; slot < format_count; ++slot)
    values[2 + slot] = static_cast<unsigned long>(outputs.each[slot].stream.length);
  // The message's bytes end in a NUL. Each %s takes the next value: six numbers of 20 digits at most.
  char line[256 + 6 * 20];
  std::size_t used = 0;
  // The numbers of a large list make the line wider than a narrow screen, which standard output
  // shares with standard error: it is broken between its parts, behind a separator, each line
  // as full as fits (a Shift_JIS byte takes a column), and a separator's blank goes with the break.
  // The separator is two bytes in either language. The first two parts and the next are always
  // narrower than the screen, so the line never breaks at the part separator that ends the second.
  const char* const comma = text_of(console, separator, false).data();
  std::size_t start = 0;     // of the line not yet said
  std::size_t part_end = 0;  // behind the last separator
  const auto width = [&](std::size_t end) { return end - start - (line[end - 1] == ' ' ? 1 : 0); };
  const unsigned long* value = values;
  for (const char* at = text_of(console, checked, false).data();; ++at) {
    const bool ended = *at == '\0';
    // cppcheck-suppress knownConditionTrueFalse ; the edition's screen, known when it is built
    if constexpr (error_columns > 0) {
      if (used >= 2 && (ended || (line[used - 2] == comma[0] && line[used - 1] == comma[1]))) {
        if (width(used) > error_columns && part_end > start) {
          say(console, {line + start, width(part_end)});
          start = part_end;
        }
        part_end = used;
      }
    }
    if (ended)
      break;
    if (at[0] != '%' || at[1] != 's') {
      line[used++] = *at;
      continue;
    }
    ++at;
    char digits[20];
    std::size_t count = 0;
    unsigned long rest = *value++;
    do {
      digits[count++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest > 0);
    while (count > 0)
      line[used++] = digits[--count];
  }
  say(console, {line + start, used - start});
}

}  // namespace vornak
