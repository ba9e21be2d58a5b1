#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "run/messages.h"

namespace vornak {

/// Standard output as the tool speaks to the user, gathered so that it costs a write or two.
struct Console {
  bool utf8 = false;    ///< messages in UTF-8 rather than Shift_JIS
  bool failed = false;  ///< a write to standard output failed
  std::size_t used = 0;
  std::array<char, 512> buffer;  ///< not zeroed: only the bytes said are written
};

/// Picks the encoding of the messages for standard output.
Console open_console();

/// Adds the ASCII `line` and a CR LF.
void say(Console& console, std::string_view line);

/// Adds `message` in the console's encoding and a CR LF.
void say(Console& console, const Message& message);

/// Writes out what was said so far; false once anything written was lost.
bool flush(Console& console);

/// Writes out the rest; false when anything written to standard output was lost (then a note goes to standard error).
bool finish(Console& console);

}  // namespace vornak
