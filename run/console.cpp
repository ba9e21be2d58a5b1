#include "run/console.h"

#include <cstring>

#include "system/system.h"

namespace vornak {

Console open_console() {
  Console console;
  console.english = messages_in_english();
  console.utf8 = stream_in_utf8(false);
  console.error_utf8 = stream_in_utf8(true);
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

void tell(std::string_view where, std::string_view what, std::string_view value) {
  write_standard_error("vornak: ");
  write_standard_error(where);
  write_standard_error(": ");
  // Cut by hand: substr() would check its bounds, and bring the C++ library in to throw.
  const std::size_t mark = what.find("%s");
  if (mark == std::string_view::npos) {
    write_standard_error(what);
  } else {
    write_standard_error({what.data(), mark});
    write_standard_error(value);
    write_standard_error({what.data() + mark + 2, what.size() - mark - 2});
  }
  write_standard_error("\r\n");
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
