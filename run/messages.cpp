#include "run/messages.h"

#include <array>
#include <cstddef>
#include <string_view>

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

#define VORNAK_MESSAGE(name, japanese, english) \
  constexpr const char* name##_utf8 = japanese;  \
  constexpr const char* name##_english = english;
#include "run/messages.inc"
#undef VORNAK_MESSAGE

/// What a text of run/messages.inc holds where the edition's word for a folder goes.
constexpr std::string_view folder_mark = "{folder}";

/// How many times `text` holds folder_mark.
constexpr std::size_t marks_in(std::string_view text) {
  std::size_t marks = 0;
  for (std::size_t at = text.find(folder_mark); at != std::string_view::npos; at = text.find(folder_mark, at + 1))
    ++marks;
  return marks;
}

/// The bytes of `text` with `word` at each folder_mark, `size` of them with the NUL behind.
template <std::size_t size>
constexpr std::array<char, size> with_word(std::string_view text, std::string_view word) {
  std::array<char, size> made{};
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at, folder_mark.size()) == folder_mark) {
      for (const char c : word)
        made[used++] = c;
      at += folder_mark.size();
    } else {
      made[used++] = text[at++];
    }
  }
  return made;
}

/// `text` with `word` at each folder_mark, and a NUL behind it, made when the tool is built.
template <const char* const& text, const char* const& word>
struct Worded {
  static constexpr std::size_t size =
      std::string_view(text).size() + marks_in(text) * std::string_view(word).size() - marks_in(text) * folder_mark.size() + 1;
  static constexpr std::array<char, size> bytes = with_word<size>(text, word);
};

/// `text` as the edition says it: with its word for a folder, `folder` where it says folder and `directory` elsewhere, at each folder_mark.
// Put in when the tool is built, so that one text serves every edition at no cost to a run; a
// text without the mark stays the literal it is, which the linker may share with another.
template <const char* const& text, const char* const& directory, const char* const& folder>
constexpr const char* worded() {
  if constexpr (marks_in(text) == 0) {
    return text;
  } else if constexpr (says_folder) {
    return Worded<text, folder>::bytes.data();
  } else {
    return Worded<text, directory>::bytes.data();
  }
}

/// `message`, or no bytes at all where the edition never says the message named `name`.
constexpr Message kept(std::string_view name, Message message) {
  return may_say(name) ? message : Message{{""}, "", "", {""}};
}

}  // namespace

// Made when the tool is built: no code runs to fill them in.
#define VORNAK_MESSAGE(name, japanese, english)                                                     \
  constinit const Message name = kept(#name, {{worded<name##_utf8, directory_word_utf8, folder_word_utf8>()},     \
                                              worded<name##_shift_jis, directory_word_shift_jis, folder_word_shift_jis>(), \
                                              worded<name##_english, directory_word_english, folder_word_english>(),       \
                                              {worded<name##_euc_jp, directory_word_euc_jp, folder_word_euc_jp>()}});
#include "run/messages.inc"
#undef VORNAK_MESSAGE

}  // namespace vornak
