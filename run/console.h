#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "run/language.h"
#include "run/messages.h"
#include "system/edition.h"
#include "system/process.h"

namespace vornak {

/// Standard output as the tool speaks to the user, gathered so that it costs a write or two,
/// and standard error, each in its own encoding.
struct Console {
  bool english = true;                  ///< messages in English rather than Japanese
  Japanese out = Japanese::shift_jis;   ///< how standard output takes Japanese, where the messages are Japanese
  Japanese error = Japanese::shift_jis; ///< how standard error takes it
  bool failed = false;      ///< a write to standard output failed
  bool to_error = false;    ///< what is said goes to standard error instead, as a quiet run's failure does
  std::size_t used = 0;
  std::array<char, 512> buffer;  ///< not zeroed: only the bytes said are written
};

/// Picks the language of the messages, and the encoding of each stream, from the user's settings.
Console open_console();

/// The console for standard output's settings `out` and standard error's `error`: Japanese where the messages' locale speaks it and the character type of each stream shows it, English otherwise.
Console console_for(const LocaleSettings& out, const LocaleSettings& error);

/// From now on says on standard error, in its encoding, what would go to standard output.
void say_on_error(Console& console);

/// `message` as standard output (`error` false) or standard error takes it.
std::string_view text_of(const Console& console, const Message& message, bool error);

/// Adds the ASCII `line`, whose inner line ends are spelled CR LF, and the platform's line end.
void say(Console& console, std::string_view line);

/// Adds `message` in the console's language and encoding and the platform's line end.
void say(Console& console, const Message& message);

/// Adds the line "vornak: <where>: <what>", for standard output.
void say_about(Console& console, std::string_view where, std::string_view what);

/// Writes the line "vornak: <what>" to standard error, `what` with its first %s replaced by `value` and its second by `second`.
void tell_line(std::string_view what, std::string_view value = {}, std::string_view second = {});

/// Writes `message` to standard error as one line.
void tell(const Console& console, const Message& message);

/// Writes the line "vornak: <where>: <what>" to standard error (an empty `where` shown as ''), `what` with its first %s replaced by `value` and its second by `second`.
void tell(std::string_view where, std::string_view what, std::string_view value = {}, std::string_view second = {});

/// As tell(), with `place` (":7") written right behind `where`; "vornak: <what>" alone where both are empty.
// Passed apart, so that a file's whole name and a line in it reach the line together.
void tell_place(std::string_view where, std::string_view place, std::string_view what, std::string_view value = {},
                std::string_view second = {});

/// Writes out what was said so far; false once anything written was lost.
bool flush(Console& console);

/// Writes out the rest; false when anything written to standard output was lost (then a note goes to standard error).
bool finish(Console& console);

}  // namespace vornak
