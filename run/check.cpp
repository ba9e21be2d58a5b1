#include "run/check.h"

#include <cstddef>

namespace vornak {

void say_checked(Console& console, unsigned long entries, unsigned long warnings, const OutputSet& outputs) {
  // Below 4 GiB on every platform: a file of the most entries holds a few MiB.
  unsigned long values[2 + format_count] = {entries, warnings};
  for (std::size_t slot = 0; slot < format_count; ++slot)
    values[2 + slot] = static_cast<unsigned long>(outputs.each[slot].stream.length);
  // The message's bytes end in a NUL. Each %s takes the next value: six numbers of 20 digits at most.
  char line[256 + 6 * 20];
  std::size_t used = 0;
  const unsigned long* value = values;
  for (const char* at = text_of(console, checked, false).data(); *at != '\0'; ++at) {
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
  say(console, {line, used});
}

}  // namespace vornak
