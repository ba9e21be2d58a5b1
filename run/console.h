#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "run/messages.h"

namespace vornak {

/// Standard output as the tool speaks to the user, gathered so that it costs a write or two,
/// and standard error, each in its own encoding.
struct Console {
  bool english = false;     ///< messages in English rather than Japanese
  bool utf8 = false;        ///< standard output takes Japanese in UTF-8 rather than Shift_JIS
  bool error_utf8 = false;  ///< standard error likewise
  bool failed = false;      ///< a write to standard output failed
  std::size_t used = 0;
  std::array<char, 512> buffer;  ///< not zeroed: only the bytes said are written
};

/// Picks the language of the messages, and the encoding of each stream.
Console open_console();

/// `message` as standard output (`error` false) or standard error takes it.
std::string_view text_of(const Console& console, const Message& message, bool error);

/// Adds the ASCII `line` and a CR LF.
void say(Console& console, std::string_view line);

/// Adds `message` in the console's language and encoding and a CR LF.
void say(Console& console, const Message& message);

/// Writes `message` to standard error as one line.
void tell(const Console& console, const Message& message);

/// Writes the line "vornak: <where>: <what>" to standard error, `what` with its first %s replaced by `value` and its second by `second`.
void tell(std::string_view where, std::string_view what, std::string_view value = {}, std::string_view second = {});

/// As tell(), with `place` (":7") written right behind `where`.
// Passed apart, so that a file's whole name and a line in it reach the line together.
void tell_place(std::string_view where, std::string_view place, std::string_view what, std::string_view value = {},
                std::string_view second = {});

/// Writes out what was said so far; false once anything written was lost.
bool flush(Console& console);

/// Writes out the rest; false when anything written to standard output was lost (then a note goes to standard error).
bool finish(Console& console);

}  // namespace vornak
