#pragma once

// What the reading rules make of a list, worked out the plain way, for the fuzz targets to check against.

#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "input/reader.h"

namespace vornak_fuzz {

/// The entries of `list` by the rules alone: skip a UTF-8 byte-order mark at the very start, stop at Ctrl-Z, drop CRs, cut 16-byte chunks at LF, end the text at NUL.
inline std::vector<std::string> model_entries(const std::string& list) {
  std::string clean;
  const std::size_t start = list.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  for (const char c : list.substr(start)) {
    if (c == '\x1A')
      break;
    if (c != '\r')
      clean += c;
  }
  std::vector<std::string> entries;
  std::size_t at = 0;
  while (at < clean.size()) {
    std::size_t length = 0;
    while (length < 16 && at + length < clean.size() && (length == 0 || clean[at + length - 1] != '\n'))
      ++length;
    std::string chunk = clean.substr(at, length);
    at += length;
    if (!chunk.empty() && chunk.back() == '\n')
      chunk.pop_back();
    entries.push_back(chunk.substr(0, chunk.find('\0')));
  }
  return entries;
}

/// The places of "%d.%d.%d.%d" that `text` sets, worked out token by token: each number taken
/// in full as a wide integer and only then cut to 16 bits; `quad` keeps what it does not reach.
inline void model_quad(const std::string& text, std::array<long long, 4>& quad) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  std::size_t at = 0;
  for (int place = 0; place < 4; ++place) {
    if (place > 0) {
      while (at < text.size() && space(text[at]))
        ++at;
      if (at >= text.size() || text[at] != '.')
        return;
      ++at;
    }
    while (at < text.size() && space(text[at]))
      ++at;
    long long sign = 1;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
      sign = text[at++] == '-' ? -1 : 1;
    const std::size_t digits = at;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
      value = (value * 10 + (text[at] - '0')) % 65536;
    if (at == digits)
      return;
    quad[place] = ((sign * value) % 65536 + 65536) % 65536;
  }
}

/// An unnamed temporary file holding `list`, at its start; null where it cannot be made.
inline std::FILE* list_file(const std::string& list) {
  std::FILE* file = std::tmpfile();
  if (file && (std::fwrite(list.data(), 1, list.size(), file) != list.size() || std::fflush(file) != 0)) {
    std::fclose(file);
    return nullptr;
  }
  if (file)
    lseek(fileno(file), 0, SEEK_SET);
  return file;
}

/// The entries the reader gives for `list`, read from an unnamed temporary file.
inline std::vector<std::string> read_entries(const std::string& list, bool& failed) {
  std::vector<std::string> entries;
  std::FILE* file = list_file(list);
  if (!file) {
    failed = true;
    return entries;
  }
  auto reader = std::make_unique<vornak::Reader>();
  reader->file.handle = fileno(file);
  std::string_view text;
  while (vornak::next_entry(*reader, text))
    entries.emplace_back(text);
  failed = reader->failed;
  std::fclose(file);
  return entries;
}

/// True when reading `list` and parsing each entry in one step gives the entries, places, parses and lines that reading it and then parsing each text gives.
inline bool parsed_as_read(const std::string& list) {
  std::FILE* files[2] = {list_file(list), list_file(list)};
  std::unique_ptr<vornak::Reader> readers[2] = {std::make_unique<vornak::Reader>(), std::make_unique<vornak::Reader>()};
  bool same = files[0] && files[1];
  if (same) {
    readers[0]->file.handle = fileno(files[0]);
    readers[1]->file.handle = fileno(files[1]);
    vornak::Quad quads[2] = {{11, 22, 33, 44}, {11, 22, 33, 44}};
    vornak::Parsed parsed[2] = {};
    std::string_view texts[2];
    for (;;) {
      const bool together = vornak::next_parsed_entry(*readers[0], texts[0], quads[0], parsed[0]);
      const bool apart = vornak::next_entry(*readers[1], texts[1]);
      if (together != apart) {
        same = false;
        break;
      }
      if (!together)
        break;
      parsed[1] = vornak::parse_quad(texts[1].data(), quads[1]);
      if (texts[0] != texts[1] || quads[0] != quads[1] || parsed[0] != parsed[1] ||
          vornak::line_of_entry(*readers[0]) != vornak::line_of_entry(*readers[1])) {
        same = false;
        break;
      }
    }
    same = same && readers[0]->failed == readers[1]->failed;
  }
  for (std::FILE* file : files)
    if (file)
      std::fclose(file);
  return same;
}

}  // namespace vornak_fuzz
