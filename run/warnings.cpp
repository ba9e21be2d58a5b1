#include "run/warnings.h"

#include "run/messages.h"
#include "system/code_page.h"
#include "system/decimal.h"
#include "system/edition.h"

namespace vornak {

namespace {

/// Writes `quad` as the Mac table holds it, four numbers from 0 to 255 with points, at `to`; how many bytes.
std::size_t dotted(const Quad& quad, char* to) {
  std::size_t length = 0;
  for (std::size_t place = 0; place < quad.size(); ++place) {
    if (place > 0)
      to[length++] = '.';
    length += decimal(static_cast<unsigned char>(quad[place]), to + length);
  }
  return length;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

/// True when the `length` bytes at `text`, at most 31, are an address and nothing else.
bool is_address(const char* text, std::size_t length) {
  char core[2 * entry_chunk] = {};
  for (std::size_t at = 0; at < length && at + 1 < sizeof core; ++at)
    core[at] = text[at];
  Quad ignored{};
  return length + 1 < sizeof core && parse_quad(core, ignored).address;
}

/// True when `text` is an address with blanks or tabs before or after it and nothing else.
bool blanks_around_address(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && is_blank(text[first]))
    ++first;
  while (last > first && is_blank(text[last - 1]))
    --last;
  return first != last && (first != 0 || last != text.size()) && is_address(text.data() + first, last - first);
}

/// True when `text` holds two addresses or more, parted by commas, semicolons or blanks.
bool several_addresses(std::string_view text) {
  unsigned found = 0;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != ',' && text[at] != ';' && !is_blank(text[at]))
      continue;
    found += at > start && is_address(text.data() + start, at - start) ? 1 : 0;
    start = at + 1;
  }
  return found >= 2;
}

/// True when `text` reads as UTF-8 and holds a character of several bytes; never where the edition reads code page 932 alone.
bool wide_utf8(std::string_view text) {
  if constexpr (!japanese_in_utf8)
    return false;
  bool wide = false;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t more = byte < 0x80 ? 0 : byte >= 0xC2 && byte <= 0xDF ? 1 : byte >= 0xE0 && byte <= 0xEF ? 2 : byte >= 0xF0 && byte <= 0xF4 ? 3 : 9;
    if (more == 9)
      return false;
    wide = wide || more > 0;
    // A character that the kept start of the line cuts off still counts.
    for (std::size_t next = 1; next <= more && at + next < text.size(); ++next) {
      if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80)
        return false;
    }
    at += more + 1;
  }
  return wide;
}

/// True when `text`, cut at `end`, has a character of several bytes cut in two there: UTF-8
/// where the whole text reads as UTF-8, Shift_JIS otherwise.
bool cuts_character(std::string_view text, std::size_t end) {
  if (wide_utf8(text))
    return end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
  std::size_t at = 0;
  while (at < end)
    at += is_lead_byte(static_cast<unsigned char>(text[at])) ? 2 : 1;
  return at > end;
}

/// The full-width digit `digit`, as the list holds it, as standard error shows it: in its
/// encoding where the messages are Japanese; as the list holds it where they are English, whose
/// stream may show no Japanese.
std::string_view shown_digit(const Console& console, std::string_view digit, char (&room)[3]) {
  // An edition that reads and shows code page 932 alone has it as it is.
  // cppcheck-suppress knownConditionTrueFalse ; the edition's encodings, known when it is built
  if (console.english || (!japanese_in_utf8 && !japanese_in_euc_jp))
    return digit;
  // Its last byte counts from ０ in each encoding: EF BC 90, 82 4F, A3 B0.
  const auto last = static_cast<unsigned char>(digit.back());
  const auto value = static_cast<char>(digit.size() == 3 ? last - 0x90 : digit[0] == '\x82' ? last - 0x4F : last - 0xB0);
  // cppcheck-suppress knownConditionTrueFalse ; the edition's encodings, known when it is built
  if (japanese_in_utf8 && console.error == Japanese::utf8) {
    room[0] = '\xEF';
    room[1] = '\xBC';
    room[2] = static_cast<char>('\x90' + value);
    return {room, 3};
  }
  // cppcheck-suppress knownConditionTrueFalse ; as above
  if (japanese_in_euc_jp && console.error == Japanese::euc_jp) {
    room[0] = '\xA3';
    room[1] = static_cast<char>('\xB0' + value);
    return {room, 2};
  }
  room[0] = '\x82';
  room[1] = static_cast<char>('\x4F' + value);
  return {room, 2};
}

/// One warning, put together from the parts that apply, in the language of standard error.
struct Said {
  char text[320];
  std::size_t length = 0;

  void add(std::string_view bytes) {
    for (const char c : bytes) {
      if (length < sizeof text)
        text[length++] = c;
    }
  }

  /// Adds `message`, after the separator where a part stands before it, with its %s replaced by `value`.
  void part(const Console& console, const Message& message, std::string_view value = {}) {
    if (length > 0)
      add(text_of(console, part_separator, true));
    const std::string_view what = text_of(console, message, true);
    const std::size_t mark = what.find("%s");
    if (mark == std::string_view::npos) {
      add(what);
      return;
    }
    add({what.data(), mark});
    add(value);
    add({what.data() + mark + 2, what.size() - mark - 2});
  }
};

/// Says one warning about line `line` of the list, unless the most have been said already.
void warn(Warnings& warnings, unsigned long line, const Said& said) {
  if (++warnings.given > most_warnings)
    return;
  // "list.txt:7", as editors and build systems read a place in a file: the name whole, however
  // long, or the place would be in another file.
  char place[1 + decimal_digits];
  place[0] = ':';
  const std::size_t length = 1 + decimal(line, place + 1);
  tell_place(warnings.list_name, {place, length}, {said.text, said.length});
}

/// What the Mac table got for each of the `entries` of a split line, the last `last`, joined as a list in the language of standard error.
// At most four, then how many more.
std::size_t piece_values(const Warnings& warnings, unsigned long entries, const Quad& last, char* to) {
  const unsigned long shown = entries <= warnings.piece_quads.size() ? entries : warnings.piece_quads.size() - 1;
  std::size_t length = 0;
  const auto add = [&](std::string_view bytes) {
    for (const char c : bytes)
      to[length++] = c;
  };
  for (unsigned long piece = 0; piece < shown; ++piece) {
    if (piece > 0)
      add(text_of(*warnings.console, piece + 1 == entries ? last_separator : separator, true));
    length += dotted(piece + 1 == entries ? last : warnings.piece_quads[piece], to + length);
  }
  if (shown < entries) {
    // "%s" stands for the count.
    const std::string_view more = text_of(*warnings.console, more_pieces, true);
    const std::size_t mark = more.find("%s");
    char count[decimal_digits];
    add({more.data(), mark});
    add({count, decimal(entries - shown, count)});
    add({more.data() + mark + 2, more.size() - mark - 2});
  }
  return length;
}

/// Says the warning for the line that the entry `text` ended, the last of `entries`, whose start is kept.
void say_line(Warnings& warnings, unsigned long line, unsigned long entries, const Quad& quad, bool address) {
  const Console& console = *warnings.console;
  const std::string_view kept = {warnings.line.data(), warnings.kept};
  Said said;
  if (entries == 1 && kept.empty()) {
    said.part(console, empty_line);
    warn(warnings, line, said);
    return;
  }
  // An address goes into every file as it stands, and one with blanks around it with them:
  // nothing more is said of it than that it may be a netmask, or that it has blanks around it.
  if (entries == 1 && (address ? is_netmask(quad) : blanks_around_address(kept))) {
    said.part(console, address ? netmask : blank_around);
    warn(warnings, line, said);
    return;
  }
  // A split line is no address, whatever each of its pieces reads as.
  if (!kept.empty() && (kept[0] == '#' || kept[0] == ';')) {
    said.part(console, comment_line);
  } else if (several_addresses(kept)) {
    said.part(console, two_addresses);
  } else if (entries > 1 ? !is_address(kept.data(), kept.size()) : !address) {
    // What the user typed for a digit, named: "not an address" alone leaves them to find it.
    constexpr bool names_digits = may_say("full_width_digit");
    // cppcheck-suppress knownConditionTrueFalse ; the edition's messages, known when it is built
    const std::string_view digit = names_digits ? find_wide_digit(kept) : std::string_view{};
    char room[3];
    said.part(console, digit.empty() ? not_address : full_width_digit, digit.empty() ? digit : shown_digit(console, digit, room));
  }
  // A last line without a line end that holds an address and nothing more.
  if (entries == 1 && said.length == 0 && kept.find(',') == std::string_view::npos)
    return;
  char value[160];
  if (entries > 1) {
    bool cut = false;
    for (std::size_t piece = 0; piece + 1 < entries && piece < warnings.piece_ends.size(); ++piece)
      cut = cut || cuts_character(kept, warnings.piece_ends[piece]);
    // cppcheck-suppress legacyUninitvar ; decimal() fills `value` before the view is read
    said.part(console, split_line, {value, decimal(entries, value)});
    if (cut)
      said.add(text_of(console, cut_character, true));
  }
  // cppcheck-suppress legacyUninitvar ; as above, the value is made before the view is read
  said.part(console, mac_gets, {value, entries > 1 ? piece_values(warnings, entries, quad, value) : dotted(quad, value)});
  if (kept.find(',') != std::string_view::npos)
    said.part(console, comma_entry);
  warn(warnings, line, said);
}

/// Warns about the line just ended, the last of `entries`, and readies the next.
void end_line(Warnings& warnings, const Reader& list, unsigned long entries, const Quad& quad, bool address) {
  say_line(warnings, line_of_entry(list), entries, quad, address);
  warnings.pieces = 0;
  warnings.kept = 0;
}

}  // namespace

std::string_view find_wide_digit(std::string_view text) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  // U+FF10 to U+FF19: EF BC 90 to 99 in UTF-8, 82 4F to 58 in Shift_JIS, A3 B0 to B9 in EUC-JP.
  if (wide_utf8(text)) {
    for (std::size_t at = 0; at + 2 < text.size(); ++at) {
      if (byte(at) == 0xEF && byte(at + 1) == 0xBC && byte(at + 2) >= 0x90 && byte(at + 2) <= 0x99)
        return {text.data() + at, 3};
    }
    return {};
  }
  // Each walks the text a character at a time, so that no second byte is taken for a first.
  for (std::size_t at = 0; at + 1 < text.size(); at += is_lead_byte(byte(at)) ? 2 : 1) {
    if (byte(at) == 0x82 && byte(at + 1) >= 0x4F && byte(at + 1) <= 0x58)
      return {text.data() + at, 2};
  }
  // Neither byte of a Shift_JIS digit is ever one of EUC-JP's, which Linux alone shows: a text
  // with none of the first is read for the second. A3 B0 in Shift_JIS would be two half-width
  // katakana, a closing bracket and a long vowel mark, which no list holds.
  if constexpr (japanese_in_euc_jp) {
    for (std::size_t at = 0; at + 1 < text.size(); at += byte(at) < 0x80 ? 1 : byte(at) == 0x8F ? 3 : 2) {
      if (byte(at) == 0xA3 && byte(at + 1) >= 0xB0 && byte(at + 1) <= 0xB9)
        return {text.data() + at, 2};
    }
  }
  return {};
}

void keep_piece(Warnings& warnings, std::string_view text) {
  for (const char c : text) {
    if (warnings.kept < warnings.line.size())
      warnings.line[warnings.kept++] = c;
  }
  if (warnings.pieces < warnings.piece_ends.size())
    warnings.piece_ends[warnings.pieces] = static_cast<unsigned char>(warnings.kept);
}

void check_line(Warnings& warnings, const Reader& list, std::string_view text, const Quad& quad, bool address) {
  keep_piece(warnings, text);
  end_line(warnings, list, warnings.pieces + 1, quad, address);
}

void finish_warnings(Warnings& warnings, const Reader& list, std::string_view /*text*/, const Quad& quad, bool address) {
  // A last line without a line end: its last entry was counted as one that did not end it.
  if (warnings.pieces == 0)
    return;
  end_line(warnings, list, warnings.pieces, quad, address);
}

void tell_count_held_back(const Warnings& warnings) {
  char count[decimal_digits];
  const std::size_t digits = decimal(warnings.given - most_warnings, count);
  tell(warnings.list_name, text_of(*warnings.console, more_warnings, true), {count, digits});
}

}  // namespace vornak
