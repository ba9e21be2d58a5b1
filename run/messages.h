#pragma once

#include <array>
#include <string_view>

namespace vornak {

/// One message to the user, in each language and encoding it may be shown in.
struct Message {
  const char* utf8;       ///< Japanese, UTF-8
  const char* shift_jis;  ///< Japanese, code page 932, the tool's own encoding
  const char* english;    ///< English, ASCII
};

/// The banner's lines, ASCII, printed first on every run.
extern const std::array<std::string_view, 6> banner;

/// The line that follows `no_argument`, ASCII.
extern const std::string_view usage;

/// What --version prints after the banner, ASCII.
extern const std::string_view licence;

#define VORNAK_MESSAGE(name, japanese, english) extern const Message name;
#include "run/messages.inc"
#undef VORNAK_MESSAGE

}  // namespace vornak
