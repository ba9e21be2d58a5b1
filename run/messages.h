#pragma once

#include <array>
#include <string_view>

#include "system/edition.h"

namespace vornak {

/// The encodings that some editions never show.
enum class Optional : unsigned char { utf8, euc_jp };

/// A message's bytes in the encoding `encoding`, which the edition shows (`shown`).
template <Optional encoding, bool shown>
struct Text {
  const char* bytes;
};

/// Nothing, for an encoding that the edition never shows: it carries no bytes for it.
// One type per encoding, so that two such members take no room at all in a message.
template <Optional encoding>
struct Text<encoding, false> {
  // cppcheck-suppress noExplicitConstructor ; a message's table gives bytes for every encoding
  constexpr Text(const char* /*bytes*/) {}
  static constexpr const char* bytes = "";  ///< never shown
};

/// One message to the user, in each language and encoding it may be shown in.
struct Message {
  [[no_unique_address]] Text<Optional::utf8, japanese_in_utf8> utf8;  ///< Japanese, UTF-8
  const char* shift_jis;  ///< Japanese, code page 932, the tool's own encoding
  const char* english;    ///< English, ASCII
  [[no_unique_address]] Text<Optional::euc_jp, japanese_in_euc_jp> euc_jp;  ///< Japanese, EUC-JP
};

/// The banner's lines, ASCII, printed first on every run.
extern const std::array<std::string_view, 6> banner;

/// The line that follows `no_argument`, ASCII.
extern const std::string_view usage;

/// The usage line at the top of the help, ASCII, in both languages.
extern const std::string_view synopsis;

/// What --version prints after the banner, ASCII.
extern const std::string_view licence;

#define VORNAK_MESSAGE(name, japanese, english) extern const Message name;
#include "run/messages.inc"
#undef VORNAK_MESSAGE

}  // namespace vornak
