#include "run/entries.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "input/parser.h"
#include "run/messages.h"
#include "system/process.h"
#include "writers/formats.h"
#include "writers/stream.h"

namespace vornak {

namespace {

/// Writes the entry just read, `text` read into `quad` with its first `plain` bytes needing no escape, and then, where `usual_next`, the usual lines that follow it in the list's buffer, an address and its line end each, for as long as every buffer takes them, at most `most` entries in all; how many, with `quad` set to the numbers of the last.
// One entry after another with nothing to look at but its line: the buffers' ends and the list's
// position are local values, which the single bytes stored into the buffers cannot change, where
// a loop that went back to the reader and the streams for each entry would have to read them
// again after every store. No file is written meanwhile, and a line of any other kind is left
// to the reader, which tests what else may stop the run. No usual line is split or warned about,
// so the entry just read stays the last that the warnings need. Where the usual lines are read in
// words, they have writers of their own in stores of fixed size; elsewhere every entry goes
// through the one loop, so that the writers are laid out once.
// A call of its own, and flattened: this loop's state and that of the loop over the list each
// have the registers to themselves (doc/performance.md has the figures).
[[gnu::flatten, gnu::noinline]] unsigned long write_entries(RunState& state, KeyNumber& key, unsigned long most,
                                                            bool usual_next, std::string_view text, std::size_t plain,
                                                            Quad& quad) {
  OutputSet& outputs = state.outputs;
  std::array<char*, format_count> ends{};
  for_each_format([&](auto at) { ends[at] = reserve_entries<at>(outputs.each[at].stream); });
  UsualLines lines = usual_lines(state.list);
  lines.left = usual_next ? std::min({lines.left, most - 1, entries_with_room(outputs) - 1}) : 0;
  const unsigned long usual = lines.left;
  std::string_view line = text;
  AddressBytes record = bytes_of(quad);
  KeyNumber number = key;
  if constexpr (usual_lines_in_words) {
    const Entry entry{number, text, plain, record};
    for_each_format([&](auto at) { ends[at] = lay_entry<at>(ends[at], entry); });
    count_up(number);
    // The usual lines' own writers: every text and number of a fixed size.
    KeyWords words = key_words(number);
    LineMemory memory;
    while (next_usual_line(lines, memory, line, record)) {
      // Loaded once: the stores into the buffers might, for all the compiler knows, change it.
      std::array<char, short_text> bytes;
      std::memcpy(bytes.data(), line.data(), bytes.size());
      const UsualEntry usual_entry{words, bytes.data(), line.size(), record};
      for_each_format([&](auto at) { ends[at] = lay_usual<at>(ends[at], usual_entry); });
      count_up(words);
    }
    if (lines.left != usual)
      number = key_number(words);
  } else {
    for (;;) {
      const Entry entry{number, line, plain, record};
      for_each_format([&](auto at) { ends[at] = lay_entry<at>(ends[at], entry); });
      count_up(number);
      LineMemory unused;  // read a byte at a time, the lines keep nothing for the next
      if (!next_usual_line(lines, unused, line, record))
        break;
      plain = line.size();
    }
  }
  for_each_format([&](auto at) { keep(outputs.each[at].stream, ends[at]); });
  key = number;
  const unsigned long taken = usual - lines.left;
  take_usual_lines(state.list, lines, taken);
  // The general parser leaves the places it does not reach as the entry before had them.
  if (taken > 0)
    quad = quad_of(record);
  return 1 + taken;
}

/// The tool's own reason why the list could not be read to its end, where the system gave none.
const Message* list_reason(const Reader& list) {
  if (list.beyond_ascii)
    return &utf16_list;
  return list.error == 0 && list.odd ? &utf16_odd : nullptr;
}

}  // namespace

Failure write_all(RunState& state, Warnings& warnings) {
  OutputSet& outputs = state.outputs;
  for_each_format([&](auto at) { write_header<at>(outputs.each[at].stream); });

  std::string_view text;
  Quad quad{};
  unsigned long number = 0;
  KeyNumber key;  // `number` as the registry keys write it
  bool address = false;
  // Parsed as it is read: the bytes that the parser read need no escape in the REGEDIT4 value.
  Parsed parsed{};
  while (next_parsed_entry(state.list, text, quad, parsed)) {
    if (interrupted())
      return {&interruption};
    if (number == max_entries)
      return {&too_many, warnings.list_name, 0, &more_than_most};
    if (some_full(outputs))
      make_room(outputs);
    // Set by the first write that fails.
    if (outputs.stopped)
      return first_write_failure(outputs);
    address = parsed.address;
    note_entry(warnings, state.list, text, quad, address);
    // The lines behind it are usual ones only where no line is being split.
    state.entries = number += write_entries(state, key, max_entries - number, warnings.pieces == 0, text, parsed.read, quad);
  }
  if (interrupted())
    return {&interruption};
  if (state.list.failed)
    return {&input_read, warnings.list_name, state.list.error, list_reason(state.list)};
  finish_warnings(warnings, state.list, text, quad, address);
  for_each_format([&](auto at) { write_end<at>(outputs.each[at].stream, number); });
  return first_write_failure(outputs);
}

}  // namespace vornak
