#pragma once

// What the reading rules make of a list, worked out the plain way, for the fuzz targets to check against.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "input/reader.h"

namespace vornak_fuzz {

/// The entries of `list` by the rules alone: stop at Ctrl-Z, drop CRs, cut 16-byte chunks at LF, end the text at NUL.
inline std::vector<std::string> model_entries(const std::string& list) {
  std::string clean;
  for (const char c : list) {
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

/// The entries the reader gives for `list`, read through a memory stream.
inline std::vector<std::string> read_entries(const std::string& list, bool& failed) {
  std::vector<std::string> entries;
  std::string copy = list;
  std::FILE* file = copy.empty() ? std::tmpfile() : fmemopen(copy.data(), copy.size(), "rb");
  if (!file) {
    failed = true;
    return entries;
  }
  auto reader = std::make_unique<vornak::Reader>();
  reader->file = file;
  std::string_view text;
  while (vornak::next_entry(*reader, text))
    entries.emplace_back(text);
  failed = reader->failed;
  std::fclose(file);
  return entries;
}

}  // namespace vornak_fuzz
