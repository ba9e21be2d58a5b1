#pragma once

#include <array>
#include <string_view>

// Linux alone has locales in EUC-JP; the other editions carry no bytes for it.
#if !defined(VORNAK_DOS) && !defined(_WIN32)
#define VORNAK_EUC_JP_MESSAGES 1
#endif

namespace vornak {

/// One message to the user, in each language and encoding it may be shown in.
struct Message {
#ifndef VORNAK_DOS
  const char* utf8;       ///< Japanese, UTF-8; MS-DOS shows code page 932 alone
#endif
  const char* shift_jis;  ///< Japanese, code page 932, the tool's own encoding
  const char* english;    ///< English, ASCII
#ifdef VORNAK_EUC_JP_MESSAGES
  const char* euc_jp;  ///< Japanese, EUC-JP
#endif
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
