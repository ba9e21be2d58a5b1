#include "run/console.h"

#include <array>
#include <cstring>

#include "run/language.h"
#include "system/files.h"
#include "system/process.h"

namespace vornak {

namespace {

/// A DOS without LANG is a Japanese one, as the tool has always taken it; a Linux without a
/// locale (a login shell, cron, a container) reads English.
#ifdef VORNAK_DOS
constexpr bool japanese_without_locale = true;
#else
constexpr bool japanese_without_locale = false;
#endif

Japanese japanese_of([[maybe_unused]] const LocaleSettings& settings) {
#ifndef VORNAK_DOS
  if (locale_is_utf8(settings.all, settings.ctype, settings.lang))
    return Japanese::utf8;
#endif
#ifdef VORNAK_EUC_JP_MESSAGES
  if (locale_is_euc_jp(settings.all, settings.ctype, settings.lang))
    return Japanese::euc_jp;
#endif
  return Japanese::shift_jis;
}

}  // namespace

Console open_console() {
  Console console;
  const LocaleSettings out = locale_settings(false);
  const LocaleSettings error = locale_settings(true);
  console.english = !locale_is_japanese(out.all, out.messages, out.lang, japanese_without_locale);
  console.out = japanese_of(out);
  console.error = japanese_of(error);
  return console;
}

std::string_view text_of(const Console& console, const Message& message, bool error) {
  if (console.english)
    return message.english;
  switch (error ? console.error : console.out) {
#ifndef VORNAK_DOS
    case Japanese::utf8:
      return message.utf8;
#endif
#ifdef VORNAK_EUC_JP_MESSAGES
    case Japanese::euc_jp:
      return message.euc_jp;
#endif
    default:
      return message.shift_jis;
  }
}

namespace {

void put(Console& console, std::string_view bytes) {
  if (bytes.size() > console.buffer.size() - console.used) {
    flush(console);
    if (bytes.size() > console.buffer.size()) {
      if (!write_standard_output(bytes))
        console.failed = true;
      return;
    }
  }
  std::memcpy(console.buffer.data() + console.used, bytes.data(), bytes.size());
  console.used += bytes.size();
}

}  // namespace

void say(Console& console, std::string_view line) {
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

void say(Console& console, const Message& message) {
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

void tell(std::string_view where, std::string_view what, std::string_view value, std::string_view second) {
  tell_place(where, {}, what, value, second);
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
#ifdef VORNAK_DOS
  // An 80-column DOS screen wraps the 80th column mid-word: the line is broken at the last blank
  // within 79 columns (a blank is never the second byte of a Shift_JIS character).
  std::size_t start = 0;
  while (used - start > 79) {
    std::size_t cut = start + 79;
    while (cut > start && line[cut] != ' ')
      --cut;
    if (cut == start)
      break;
    write_standard_error({line.data() + start, cut - start});
    write_standard_error(line_end);
    start = cut + 1;
  }
  for (const char c : line_end)
    line[used++] = c;
  write_standard_error({line.data() + start, used - start});
#else
  for (const char c : line_end)
    line[used++] = c;
  write_standard_error({line.data(), used});
#endif
}

void tell_line(std::string_view what, std::string_view value) {
  tell_place({}, {}, what, value);
}

bool flush(Console& console) {
  if (console.used > 0 && !write_standard_output({console.buffer.data(), console.used}))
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
