#pragma once

#include <string_view>

#include "run/messages.h"

namespace vornak {

/// Standard output as the tool speaks to the user.
struct Console {
  bool utf8 = false;    ///< messages in UTF-8 rather than Shift_JIS
  bool wide = false;    ///< a Windows console, written through its wide-character interface
  bool failed = false;  ///< a write to the console failed
};

/// Makes the standard streams safe to use and picks how messages are written: on Windows from the console, elsewhere from the locale settings.
Console open_console();

/// Writes the ASCII `line` and a CR LF to standard output.
void say(Console& console, std::string_view line);

/// Writes `message` in the console's encoding and a CR LF to standard output.
void say(Console& console, const Message& message);

/// Writes out standard output; false when anything written to it was lost (then a note goes to standard error).
bool finish(Console& console);

/// True when the locale named by these settings, the first non-empty of the three, uses UTF-8.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace vornak
