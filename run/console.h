#pragma once

#include <string_view>

#include "run/messages.h"

namespace vornak {

/// Standard output as the tool speaks to the user.
struct Console {
  bool utf8 = false;  ///< messages in UTF-8 rather than Shift_JIS
};

/// Makes the standard streams safe to use and picks the message encoding from the locale settings.
Console open_console();

/// Writes the ASCII `line` and a CR LF to standard output.
void say(const Console& console, std::string_view line);

/// Writes `message` in the console's encoding and a CR LF to standard output.
void say(const Console& console, const Message& message);

/// Writes out standard output; false when anything written to it was lost (then a note goes to standard error).
bool finish(const Console& console);

/// True when the locale named by these settings, the first non-empty of the three, uses UTF-8.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

}  // namespace vornak
