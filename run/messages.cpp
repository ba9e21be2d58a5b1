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
    "Copyright (c) 2026 the vornak authors. MIT License: you may use, copy, change and\r\n"
    "pass on this program freely; it comes with no warranty.";

namespace {

#define VORNAK_SHIFT_JIS(name, bytes) constexpr const char* name##_shift_jis = bytes;
#include "messages_shift_jis.inc"
#undef VORNAK_SHIFT_JIS

}  // namespace

#define VORNAK_MESSAGE(name, japanese, english) const Message name = {japanese, name##_shift_jis, english};
#include "run/messages.inc"
#undef VORNAK_MESSAGE

}  // namespace vornak
