#include "run/messages.h"

#include "build_info.h"

namespace vornak {

const std::array<std::string_view, 6> banner = {
    "VORNAK.EXE Ver" VORNAK_VERSION " 1998/07/20",
    "Tesmora Command line edition.",
    "Written by the vornak authors.",
    "Web: " VORNAK_HOMEPAGE,
    "Mail: " VORNAK_MAIL,
    "",
};

const std::string_view usage = "usage: vornak inputfilename";

const std::string_view licence =
    "vornak " VORNAK_VERSION "\r\n"
    "Copyright (c) 2026 the vornak authors. MIT License: you may use, copy,\r\n"
    "change and pass on this program freely; it comes with no warranty.";

namespace {

#define VORNAK_SHIFT_JIS(name, bytes) constexpr const char* name##_shift_jis = bytes;
#ifdef VORNAK_EUC_JP_MESSAGES
#define VORNAK_EUC_JP(name, bytes) constexpr const char* name##_euc_jp = bytes;
#else
#define VORNAK_EUC_JP(name, bytes)
#endif
#include "messages_shift_jis.inc"
#undef VORNAK_EUC_JP
#undef VORNAK_SHIFT_JIS

}  // namespace

#ifdef VORNAK_EUC_JP_MESSAGES
#define VORNAK_MESSAGE(name, japanese, english) const Message name = {japanese, name##_shift_jis, english, name##_euc_jp};
#elif defined(VORNAK_DOS)
// MS-DOS has no links, owners, access lists, locks nor concurrent runs: these are never said
// there, and its one segment has no room for their bytes.
constexpr bool said_on_dos(std::string_view name) {
  for (const std::string_view never : {"in_place_other_names", "in_place_owner", "in_place_attributes", "no_locks",
                                       "waiting", "waiting_windows", "help_windows", "same_as_output", "left_another"}) {
    if (name == never)
      return false;
  }
  return true;
}
#define VORNAK_MESSAGE(name, japanese, english) \
  const Message name = {said_on_dos(#name) ? name##_shift_jis : "", said_on_dos(#name) ? english : ""};
#else
#define VORNAK_MESSAGE(name, japanese, english) const Message name = {japanese, name##_shift_jis, english};
#endif
#include "run/messages.inc"
#undef VORNAK_MESSAGE

}  // namespace vornak
