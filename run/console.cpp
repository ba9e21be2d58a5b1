#include "run/console.h"

#include <cstring>

#include "system/system.h"

namespace vornak {

Console open_console() {
  Console console;
  console.utf8 = messages_in_utf8();
  return console;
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
  say(console, console.utf8 ? message.utf8 : message.shift_jis);
}

bool flush(Console& console) {
  if (console.used > 0 && !write_standard_output({console.buffer.data(), console.used}))
    console.failed = true;
  console.used = 0;
  return !console.failed;
}

bool finish(Console& console) {
  if (!flush(console)) {
    const Message& note = stdout_write;
    write_standard_error(console.utf8 ? note.utf8 : note.shift_jis);
    write_standard_error("\r\n");
  }
  return !console.failed;
}

}  // namespace vornak
