#include "run/console.h"

#include <array>
#include <cstring>

#include "run/language.h"
#include "system/files.h"
#include "system/process.h"

namespace vornak {

namespace {

Japanese japanese_of([[maybe_unused]] const LocaleSettings& settings) {
  // Where code page 932 is all the edition shows, the settings name only the language.
  // cppcheck-suppress knownConditionTrueFalse ; the edition's encodings, known when it is built
  if constexpr (japanese_in_utf8 || japanese_in_euc_jp) {
    const Japanese japanese = japanese_in_locale(first_setting(settings.all, settings.ctype, settings.lang));
    if ((japanese == Japanese::utf8 && !japanese_in_utf8) || (japanese == Japanese::euc_jp && !japanese_in_euc_jp))
      return Japanese::none;
    return japanese;
  }
  return Japanese::shift_jis;
}

}  // namespace

Console console_for(const LocaleSettings& out, const LocaleSettings& error) {
  Console console;
  // The character type is asked only of Japanese messages, which may cost the C library a look
  // at its locales; English is ASCII, which every character set shows.
  if (!locale_is_japanese(out.all, out.messages, out.lang, japanese_without_locale))
    return console;
  console.out = japanese_of(out);
  console.error = japanese_of(error);
  // Japanese in a character set that has none would be garbage on the terminal: English, as the
  // C locale's programs speak, reads right in any.
  console.english = console.out == Japanese::none || console.error == Japanese::none;
  return console;
}

Console open_console() {
  return console_for(locale_settings(false), locale_settings(true));
}

void say_on_error(Console& console) {
  console.to_error = true;
  console.out = console.error;
}

std::string_view text_of(const Console& console, const Message& message, [[maybe_unused]] bool error) {
  if (console.english)
    return message.english;
  // Where code page 932 is all the edition shows, the stream is never asked.
  // cppcheck-suppress knownConditionTrueFalse ; the edition's encodings, known when it is built
  if constexpr (japanese_in_utf8 || japanese_in_euc_jp) {
    const Japanese japanese = error ? console.error : console.out;
    if (japanese_in_utf8 && japanese == Japanese::utf8)
      return message.utf8.bytes;
    if (japanese_in_euc_jp && japanese == Japanese::euc_jp)
      return message.euc_jp.bytes;
  }
  return message.shift_jis;
}

namespace {

/// Writes `bytes` to the stream that the console says on; false when they did not all arrive.
bool write_said(const Console& console, std::string_view bytes) {
  if (!console.to_error)
    return write_standard_output(bytes);
  write_standard_error(bytes);
  return true;
}

void put(Console& console, std::string_view bytes) {
  if (bytes.size() > console.buffer.size() - console.used) {
    flush(console);
    if (bytes.size() > console.buffer.size()) {
      if (!write_said(console, bytes))
        console.failed = true;
      return;
    }
  }
  std::memcpy(console.buffer.data() + console.used, bytes.data(), bytes.size());
  console.used += bytes.size();
}

}  // namespace

// Out of line: its copies, inlined where the run says each line, took more of MS-DOS's one
// segment than its calls.
[[gnu::noinline]] void say(Console& console, std::string_view line) {
  // cppcheck-suppress knownConditionTrueFalse ; the platform's line end, known when it is built
  if constexpr (line_end == "\r\n") {
    put(console, line);
  } else {
    // The help and the licence spell their inner line ends CR LF, as the other editions show them.
    for (std::size_t cr = line.find("\r\n"); cr != std::string_view::npos; cr = line.find("\r\n")) {
      put(console, {line.data(), cr});
      put(console, line_end);
      line = {line.data() + cr + 2, line.size() - cr - 2};
    }
    put(console, line);
  }
  put(console, line_end);
}

[[gnu::noinline]] void say(Console& console, const Message& message) {
  say(console, text_of(console, message, false));
}

void say_about(Console& console, std::string_view where, std::string_view what) {
  put(console, "vornak: ");
  put(console, where);
  put(console, ": ");
  say(console, what);
}

void tell(const Console& console, const Message& message) {
  write_standard_error(text_of(console, message, true));
  write_standard_error(line_end);
}

// Out of line, as say() is.
[[gnu::noinline]] void tell(std::string_view where, std::string_view what, std::string_view value, std::string_view second) {
  // An empty name that the user gave is shown as GNU tools show it, so that the line names it.
  tell_place(where.empty() ? "''" : where, {}, what, value, second);
}

void tell_place(std::string_view where, std::string_view place, std::string_view what, std::string_view value,
                std::string_view second) {
  // Gathered into one write, so that the line reaches standard error whole. Where the buffers
  // are small (MS-DOS, whose names are short and whose one segment holds the stack too), so
  // is the line.
  static std::array<char, buffer_size < 8192 ? 384 : 2048> line;
  std::size_t used = 0;
  const auto add = [&](std::string_view bytes) {
    const std::size_t room = line.size() - 2 - used;
    const std::size_t taken = bytes.size() < room ? bytes.size() : room;
    // An empty view may hold no pointer at all, which memcpy must not be given.
    if (taken > 0)
      std::memcpy(line.data() + used, bytes.data(), taken);
    used += taken;
  };
  add("vornak: ");
  if (!where.empty() || !place.empty()) {
    add(where);
    add(place);
    add(": ");
  }
  // Cut by hand: substr() would check its bounds, and bring the C++ library in to throw.
  for (const std::string_view value_here : {value, second}) {
    const std::size_t mark = what.find("%s");
    if (mark == std::string_view::npos)
      break;
    add({what.data(), mark});
    add(value_here);
    what = {what.data() + mark + 2, what.size() - mark - 2};
  }
  add(what);
  // Room for the line end was kept, whatever the line's length.
  std::size_t start = 0;
  // cppcheck-suppress knownConditionTrueFalse ; the edition's screen, known when it is built
  if constexpr (error_columns > 0) {
    // Broken at the last blank within the columns (a blank is never the second byte of a
    // Shift_JIS character).
    while (used - start > error_columns) {
      std::size_t cut = start + error_columns;
      while (cut > start && line[cut] != ' ')
        --cut;
      if (cut == start)
        break;
      write_standard_error({line.data() + start, cut - start});
      write_standard_error(line_end);
      start = cut + 1;
    }
  }
  for (const char c : line_end)
    line[used++] = c;
  write_standard_error({line.data() + start, used - start});
}

void tell_line(std::string_view what, std::string_view value, std::string_view second) {
  tell_place({}, {}, what, value, second);
}

bool flush(Console& console) {
  if (console.used > 0 && !write_said(console, {console.buffer.data(), console.used}))
    console.failed = true;
  console.used = 0;
  return !console.failed;
}

bool finish(Console& console) {
  if (!flush(console))
    tell(console, stdout_write);
  return !console.failed;
}

}  // namespace vornak
