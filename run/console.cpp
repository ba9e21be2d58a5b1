#include "run/console.h"

#include <array>
#include <cstring>

#include "run/language.h"
#include "system/files.h"
#include "system/process.h"

namespace vornak {

Console open_console() {
  Console console;
  const LocaleSettings out = locale_settings(false);
  const LocaleSettings error = locale_settings(true);
  console.english = locale_is_english(out.all, out.messages, out.lang);
  console.utf8 = locale_is_utf8(out.all, out.ctype, out.lang);
  console.error_utf8 = locale_is_utf8(error.all, error.ctype, error.lang);
  return console;
}

std::string_view text_of(const Console& console, const Message& message, bool error) {
  if (console.english)
    return message.english;
  return (error ? console.error_utf8 : console.utf8) ? message.utf8 : message.shift_jis;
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
  put(console, line);
  put(console, "\r\n");
}

void say(Console& console, const Message& message) {
  say(console, text_of(console, message, false));
}

void tell(const Console& console, const Message& message) {
  write_standard_error(text_of(console, message, true));
  write_standard_error("\r\n");
}

void tell(std::string_view where, std::string_view what, std::string_view value, std::string_view second) {
  tell_place(where, {}, what, value, second);
}

void tell_place(std::string_view where, std::string_view place, std::string_view what, std::string_view value,
                std::string_view second) {
  // Gathered into one write, so that the line reaches standard error whole. Where the buffers
  // are small (MS-DOS, whose names are at most 128 bytes and whose one segment is short of room),
  // so is the line.
  static std::array<char, buffer_size < 8192 ? 512 : 2048> line;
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
  add(where);
  add(place);
  add(": ");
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
  line[used++] = '\r';
  line[used++] = '\n';
  write_standard_error({line.data(), used});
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
