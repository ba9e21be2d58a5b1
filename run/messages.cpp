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

const std::string_view synopsis = "usage: vornak [-q] [--check] [-C DIR] [--] LIST";

const std::string_view licence =
    "vornak " VORNAK_VERSION "\r\n"
    "Copyright (c) 2026 the vornak authors. MIT License: you may use, copy,\r\n"
    "change and pass on this program freely; it comes with no warranty.";

namespace {

#define VORNAK_SHIFT_JIS(name, bytes) constexpr const char* name##_shift_jis = bytes;
#define VORNAK_EUC_JP(name, bytes) constexpr const char* name##_euc_jp = bytes;
#include "messages_shift_jis.inc"
#undef VORNAK_EUC_JP
#undef VORNAK_SHIFT_JIS

/// `message`, or no bytes at all where the edition never says the message named `name`.
constexpr Message kept(std::string_view name, Message message) {
  return may_say(name) ? message : Message{{""}, "", "", {""}};
}

}  // namespace

// Made when the tool is built: no code runs to fill them in.
#define VORNAK_MESSAGE(name, japanese, english) \
  constinit const Message name = kept(#name, {{japanese}, name##_shift_jis, english, {name##_euc_jp}});
#include "run/messages.inc"
#undef VORNAK_MESSAGE

}  // namespace vornak
