#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/reader.h"

namespace vornak {
namespace {

/// A file descriptor on an unnamed temporary file holding `contents`, at its start.
int temporary_file(const std::string& contents) {
  std::FILE* file = std::tmpfile();
  std::fwrite(contents.data(), 1, contents.size(), file);
  std::fflush(file);
  const int fd = dup(fileno(file));
  std::fclose(file);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

/// Every entry the reader gives for a file holding `contents`.
std::vector<std::string> entries_of(const std::string& contents, bool* failed = nullptr) {
  auto reader = std::make_unique<Reader>();
  reader->file.handle = temporary_file(contents);
  std::string_view text;
  std::vector<std::string> entries;
  while (next_entry(*reader, text))
    entries.emplace_back(text);
  close(static_cast<int>(reader->file.handle));
  if (failed)
    *failed = reader->failed;
  return entries;
}

TEST(Reader, CutsTheListIntoChunksAtLineEnds) {
  using List = std::vector<std::string>;
  const std::string nul(1, '\0');
  struct Case {
    const char* name;
    std::string contents;
    List entries;
  };
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"LF", "1.2.3.4\n5.6.7.8\n", {"1.2.3.4", "5.6.7.8"}},
      {"CR LF reads as LF", "1.2.3.4\r\n5.6.7.8\r\n", {"1.2.3.4", "5.6.7.8"}},
      {"CR anywhere vanishes", "10.0\r.0.255\r\r\n\r", {"10.0.0.255"}},
      {"lone CR is no line end", "1\r2\n", {"12"}},
      {"last line without LF", "1.2.3.4\n5.6", {"1.2.3.4", "5.6"}},
      {"blank lines are empty entries", "\n\r\n\n", {"", "", ""}},
      {"Ctrl-Z mid-line ends the list", "1.2.3.4\n5.6\x1A.7.8\n9.9.9.9\n", {"1.2.3.4", "5.6"}},
      {"Ctrl-Z at a line start", "1.2.3.4\n\x1A" "5.6.7.8\n", {"1.2.3.4"}},
      {"15 characters and LF", "123456789012345\n", {"123456789012345"}},
      {"15 characters and CR LF", "123456789012345\r\n6\n", {"123456789012345", "6"}},
      {"CR as the 16th byte before no LF", "123456789012345\r6\n", {"1234567890123456", ""}},
      {"CR at the end of the file", "1.2\r", {"1.2"}},
      {"15 characters, a blank and LF", "192.168.100.255 \n", {"192.168.100.255 ", ""}},
      {"16 characters at the end of the file", "1234567890123456", {"1234567890123456"}},
      {"40 characters", std::string(40, 'a') + "\n", {std::string(16, 'a'), std::string(16, 'a'), std::string(8, 'a')}},
      {"32 characters leave an empty entry", std::string(32, 'b') + "\n", {std::string(16, 'b'), std::string(16, 'b'), ""}},
      {"CRs do not count towards the 16", std::string(20, '\r') + "1234567890123456\r\n", {"1234567890123456", ""}},
      {"NUL ends the text, not the chunk", "ab" + nul + "cdefghijklmnopqrst\n", {"ab", "pqrst"}},
      {"NUL first gives an empty entry", nul + "1.2.3.4\n", {""}},
      {"other bytes pass", "\x95\x5C\t\x7F\xFF\n", {"\x95\x5C\t\x7F\xFF"}},
      {"byte-order mark at the start is no text", "\xEF\xBB\xBF" "192.168.12.255\r\n1\n", {"192.168.12.255", "1"}},
      {"byte-order mark alone", "\xEF\xBB\xBF", {}},
      {"byte-order mark later is text", "1\n\xEF\xBB\xBF" "2\n", {"1", "\xEF\xBB\xBF" "2"}},
      {"half a byte-order mark is text", "\xEF\xBB" "1\n", {"\xEF\xBB" "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = true;
    EXPECT_EQ(entries_of(c.contents, &failed), c.entries);
    EXPECT_FALSE(failed);
  }
}

TEST(Reader, ChunksRunAcrossItsBuffer) {
  std::string contents;
  std::vector<std::string> expected;
  for (int n = 0; n < 20000; ++n) {
    const std::string line = std::to_string(n * 7919 % 100000) + "." + std::to_string(n % 256);
    contents += line + "\r\n";
    expected.push_back(line);
  }
  EXPECT_EQ(entries_of(contents), expected);
}

/// One entry as the run takes it: its text, what the parser made of it, and its line.
struct ParsedEntry {
  std::string text;
  Quad quad;
  Parsed parsed;
  unsigned long line;
  bool operator==(const ParsedEntry&) const = default;
};

/// How a test takes the entries of a list.
enum class Taking {
  apart,     ///< each read, then parsed
  together,  ///< each read and parsed in one step
  in_runs,   ///< as `together`, with the usual lines behind each entry that ends a line taken where they stand
};

/// Takes the usual lines that stand next in `reader` where they stand, as the entries they are, the last one's numbers in `quad`.
void take_usual_lines_into(Reader& reader, Quad& quad, std::vector<ParsedEntry>& entries) {
  UsualLines lines = usual_lines(reader);
  const unsigned long left = lines.left;
  unsigned long line = line_of_entry(reader);
  std::string_view usual;
  AddressBytes address{};
  LineMemory memory;
  while (next_usual_line(lines, memory, usual, address)) {
    quad = quad_of(address);
    entries.push_back({std::string(usual), quad, {usual.size(), true}, ++line});
  }
  take_usual_lines(reader, lines, left - lines.left);
}

/// Every entry of a file holding `contents`, taken as `taking` says.
std::vector<ParsedEntry> parsed_entries_of(const std::string& contents, Taking taking) {
  auto reader = std::make_unique<Reader>();
  reader->file.handle = temporary_file(contents);
  std::string_view text;
  Quad quad = {11, 22, 33, 44};
  Parsed parsed{};
  std::vector<ParsedEntry> entries;
  for (;;) {
    if (taking == Taking::apart ? !next_entry(*reader, text) : !next_parsed_entry(*reader, text, quad, parsed))
      break;
    if (taking == Taking::apart)
      parsed = parse_quad(text.data(), quad);
    entries.push_back({std::string(text), quad, parsed, line_of_entry(*reader)});
    if (taking == Taking::in_runs && reader->line_ended)
      take_usual_lines_into(*reader, quad, entries);
  }
  close(static_cast<int>(reader->file.handle));
  return entries;
}

/// Lists of the usual lines and of every other kind, one of them long enough to cross the reader's buffer.
std::vector<std::string> lists_to_parse() {
  const std::string nul(1, '\0');
  std::string long_list;
  for (int n = 0; n < 6000; ++n)
    long_list += "10." + std::to_string(n / 256 % 256) + "." + std::to_string(n % 256) + (n % 3 ? ".255\r\n" : ".255\n");
  // Usual lines of every length between lines of other kinds, across the buffer many times.
  const std::vector<std::string> others = {"256.1.2.3\n", "\n", "1.2.3.4\r5\r\n", "10.1\n", "1234567890.1234567\n", " 1.2.3.4\n"};
  std::string mixed_list;
  for (unsigned n = 0; n < 8000; ++n) {
    const std::string place = std::to_string(n * 37 % 256);
    mixed_list += n % 5 == 4 ? others[n / 5 % others.size()] : place + "." + std::to_string(n % 10) + ".1" + place + "." + place + (n % 2 ? "\n" : "\r\n");
  }
  return {
      "192.168.0.255\r\n10.0.0.255\n0.0.0.0\n",
      "1.2.3.4",
      "1.2.3.4\n5.6.7.8",
      "1.2.3.4\r5.6.7.8\n",
      "1.2.3.4\r\r\n9.9.9.9\r\n",
      "1.2.3.4\r",
      "255.255.255.255\r\n256.0.0.1\n999.999.999.999\n1000.1.1.1\n1.2.3.1000\n",
      "1.2.3.4 \n 1.2.3.4\n1.2.3\n1.2.3.\n1.2.3.4.5\n1.2.3.4x\n1..2.3\n-1.2.3.4\n",
      "\xEF\xBB\xBF" "1.2.3.4\r\n",
      "1234567890123456" "1.2.3.4\n",
      "123456789012" "1.2.3.4\n",
      "1.2.3.4" + nul + "\n5.6.7.8\n",
      "1.2.3.4\n\x1A" "5.6.7.8\n",
      "1.2.3.4\x1A",
      long_list,
      mixed_list,
  };
}

TEST(Reader, ParsesAnEntryAsItsTextIsParsed) {
  for (const std::string& list : lists_to_parse()) {
    SCOPED_TRACE(list.substr(0, 40));
    EXPECT_EQ(parsed_entries_of(list, Taking::together), parsed_entries_of(list, Taking::apart));
  }
}

TEST(Reader, UsualLinesTakenWhereTheyStandAreTheEntriesItGives) {
  for (const std::string& list : lists_to_parse()) {
    SCOPED_TRACE(list.substr(0, 40));
    EXPECT_EQ(parsed_entries_of(list, Taking::in_runs), parsed_entries_of(list, Taking::together));
  }
}

TEST(Reader, UsualLinesThatShareBytesWithTheLineBeforeAreTheEntriesItGives) {
  // A usual line's first two numbers and its last are read as the bytes of the line before
  // where they are the same: each case puts a line behind one that it shares all but a byte
  // of those with, or none.
  struct Case {
    const char* name;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"third number alone differs", "10.0.0.255\r\n10.0.1.255\r\n10.0.12.255\r\n10.0.123.255\r\n10.0.1.255\r\n"},
      {"fourth number one digit longer", "10.0.1.255\n10.0.1.2555\n10.0.1.255\n"},
      {"fourth number one digit shorter", "10.0.1.255\n10.0.1.25\n10.0.1.2\n"},
      {"fourth number 256", "10.0.0.255\n10.0.0.256\n10.0.1.255\n"},
      {"fourth number even, as a netmask's", "10.0.1.255\n10.0.1.254\n255.255.255.0\n10.0.1.253\n10.0.1.0\n"},
      {"third number 256", "10.0.255.255\n10.0.256.255\n10.0.1.255\n"},
      {"first numbers 256", "10.255.1.1\n10.256.1.1\n255.0.1.1\n256.0.1.1\n"},
      {"leading zeros", "10.0.1.255\n10.00.1.255\n010.0.1.255\n10.0.001.255\n10.0.1.0255\n10.0.1.255\n"},
      {"LF then CR LF", "10.0.1.255\n10.0.2.255\r\n10.0.3.255\n"},
      {"CR that ends no line", "10.0.1.255\r\n10.0.2.255\r5\n10.0.3.255\r\r\n10.0.4.255\r\n"},
      {"a number missing", "10.0.1.255\n10.0.1\n10.0.1.\n10.0..255\n10..1.255\n.0.1.255\n10.0.1.255\n"},
      {"second number longer", "10.0.1.255\n10.012.34\n10.0.1.255\n10.012.3.4\n10.0.1.255\n10.01.2.3\n"},
      {"a point more", "10.0.1.255\n10.0.1.255.1\n10.0.1.1.255\n"},
      {"blank or sign inside", "10.0.1.255\n10.0.1 .255\n10.0.+1.255\n10.0.1.255 \n"},
      {"15 bytes", "255.255.255.255\r\n255.255.255.255\r\n255.255.255.25\r\n255.255.255.255\n"},
      {"as the line before starts", "0.0.0.0\n0.0.0.0\r\n0.0.0.00\n0.0.0.1\n"},
      {"last line without its end", "10.0.1.255\n10.0.1.255"},
      {"last line ending in a CR", "10.0.1.255\r\n10.0.1.255\r"},
      {"the same line again", "192.168.1.255\n192.168.1.255\n192.168.1.255\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Once at the start, then behind usual lines that fill the reader's buffer, and empty lines
    // that put the case at every place about its end.
    std::string list;
    for (unsigned n = 0; list.size() + 64 < list_buffer_size; ++n)
      list += "10.0." + std::to_string(n % 256) + (n % 2 ? ".255\r\n" : ".255\n");
    for (std::size_t shift = 0; shift < 2 * look_ahead + 32; ++shift) {
      SCOPED_TRACE(shift);
      const std::string contents = c.lines + list + std::string(shift, '\n') + c.lines + c.lines;
      EXPECT_EQ(parsed_entries_of(contents, Taking::in_runs), parsed_entries_of(contents, Taking::together));
      EXPECT_EQ(parsed_entries_of(contents, Taking::together), parsed_entries_of(contents, Taking::apart));
    }
  }
}

TEST(Reader, ReadErrorIsNoEndOfList) {
  const int fd = temporary_file("1.2.3.4\n");
  // A descriptor opened for writing only cannot be read.
  const int write_only = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY);
  ASSERT_GE(write_only, 0);
  auto reader = std::make_unique<Reader>();
  reader->file.handle = write_only;
  std::string_view text;
  EXPECT_FALSE(next_entry(*reader, text));
  EXPECT_TRUE(reader->failed);
  EXPECT_FALSE(next_entry(*reader, text));
  close(write_only);
  close(fd);
}

/// Reads every entry of `reader` into `entries` on a thread of its own, so that a reader that
/// waits for more cannot hang the case.
std::future<void> read_in_background(Reader& reader, std::vector<std::string>& entries) {
  return std::async(std::launch::async, [&reader, &entries] {
    std::string_view text;
    while (next_entry(reader, text))
      entries.emplace_back(text);
  });
}

TEST(Reader, TakesWhatHasArrivedFromAPipe) {
  // Nothing behind a Ctrl-Z is read, so the reader must not wait for more: the writer here
  // keeps its end open, and the list must still end.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string sent = "1.2.3.4\r\n5.6\x1A";
  ASSERT_EQ(write(ends[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
  auto reader = std::make_unique<Reader>();
  reader->file.handle = ends[0];
  std::vector<std::string> entries;
  auto reading = read_in_background(*reader, entries);
  const bool ended = reading.wait_for(std::chrono::seconds{30}) == std::future_status::ready;
  // A reader that waits for more is let go by the writer's close: the case fails, not hangs.
  close(ends[1]);
  reading.wait();
  EXPECT_TRUE(ended) << "the reader waited for more behind the Ctrl-Z";
  EXPECT_EQ(entries, (std::vector<std::string>{"1.2.3.4", "5.6"}));
  EXPECT_FALSE(reader->failed);
  close(ends[0]);
}

/// Every entry the reader gives for a list that arrives through a pipe in `pieces`, each piece
/// read by a read of its own: the next is sent only once the reader has taken the one before.
std::vector<std::string> entries_through_pipe(const std::vector<std::string>& pieces, bool& failed, bool& finished) {
  int ends[2];
  if (pipe(ends) != 0)
    return {};
  auto reader = std::make_unique<Reader>();
  reader->file.handle = ends[0];
  std::vector<std::string> entries;
  auto reading = read_in_background(*reader, entries);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{30};
  finished = true;
  for (const std::string& piece : pieces) {
    if (write(ends[1], piece.data(), piece.size()) != static_cast<ssize_t>(piece.size()))
      finished = false;
    // A read takes at most what is in the pipe: once it is empty, the piece was one read's.
    int unread = 1;
    const auto taken = [&] { return ioctl(ends[1], FIONREAD, &unread) == 0 && unread == 0; };
    while (finished && !taken() && reading.wait_for(std::chrono::milliseconds{1}) != std::future_status::ready)
      finished = std::chrono::steady_clock::now() < deadline;
  }
  close(ends[1]);
  finished = finished && reading.wait_for(std::chrono::seconds{30}) == std::future_status::ready;
  reading.wait();
  close(ends[0]);
  failed = reader->failed;
  return entries;
}

/// `text`, which is ASCII, in UTF-16 little-endian (`big` false) or big-endian, without a mark.
std::string utf16(const std::string& text, bool big) {
  std::string units;
  for (const char c : text) {
    units += big ? '\0' : c;
    units += big ? c : '\0';
  }
  return units;
}

TEST(Reader, ByteOrderMarkIsFoundHoweverItsBytesArrive) {
  using List = std::vector<std::string>;
  const std::string little = utf16("192.168.0.255\r\n10.0.0.255\r\n", false);
  const std::string big = utf16("192.168.0.255\r\n10.0.0.255\r\n", true);
  const List both = {"192.168.0.255", "10.0.0.255"};
  std::vector<std::string> one_by_one = {"\xFF", "\xFE"};
  for (const char c : little)
    one_by_one.emplace_back(1, c);
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    List entries;
  };
  const std::vector<Case> cases = {
      {"little-endian mark in one read", {"\xFF\xFE" + little}, both},
      {"little-endian mark's first byte alone", {"\xFF", "\xFE" + little}, both},
      {"big-endian mark's first byte alone", {"\xFE", "\xFF" + big}, both},
      {"mark and text a byte a read", one_by_one, both},
      {"mark, then a character cut between reads", {"\xFF\xFE", little.substr(0, 3), little.substr(3)}, both},
      {"a first byte of a mark, then no second", {"\xFF", "1.2.3.4\n"}, {"\xFF" "1.2.3.4"}},
      {"a first byte of a mark alone", {"\xFE"}, {"\xFE"}},
      {"a mark behind a first byte is text", {"1", "\xFF\xFE\n"}, {"1\xFF\xFE"}},
      {"UTF-8 mark a byte a read", {"\xEF", "\xBB", "\xBF", "1.2.3.4\n"}, {"1.2.3.4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = true;
    bool finished = false;
    EXPECT_EQ(entries_through_pipe(c.pieces, failed, finished), c.entries);
    EXPECT_TRUE(finished) << "the reader did not take a piece within 30 s";
    EXPECT_FALSE(failed);
  }
}

TEST(Reader, Utf16ListThatEndsInsideACharacterFails) {
  using List = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string contents;
    List entries;  ///< where the list is read whole
    bool failed;
  };
  const std::vector<Case> cases = {
      {.name = "little-endian, whole", .contents = "\xFF\xFE" + utf16("1.2.3.4\n5", false), .entries = {"1.2.3.4", "5"}, .failed = false},
      {.name = "little-endian, an odd byte at its end", .contents = "\xFF\xFE" + utf16("1.2.3.4\n5", false) + "6", .entries = {}, .failed = true},
      {.name = "big-endian, an odd byte at its end", .contents = "\xFE\xFF" + utf16("1.2.3.4\n", true) + std::string(1, '\0'), .entries = {}, .failed = true},
      {.name = "the mark and an odd byte", .contents = "\xFF\xFE" "1", .entries = {}, .failed = true},
      {.name = "an odd byte behind a Ctrl-Z, which ends the list", .contents = "\xFF\xFE" + utf16("1\n\x1Ax", false) + "y", .entries = {"1"}, .failed = false},
      {.name = "an odd number of bytes without a mark is no UTF-16", .contents = "1.2.3.4\n5", .entries = {"1.2.3.4", "5"}, .failed = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto reader = std::make_unique<Reader>();
    reader->file.handle = temporary_file(c.contents);
    std::string_view text;
    List entries;
    while (next_entry(*reader, text))
      entries.emplace_back(text);
    close(static_cast<int>(reader->file.handle));
    // A list that fails may have given entries before its end, as many as its buffer held.
    if (!c.failed) {
      EXPECT_EQ(entries, c.entries);
    }
    EXPECT_EQ(reader->failed, c.failed);
    // The tool's own reason, not the system's: the file was read whole.
    EXPECT_EQ(reader->error, 0);
    EXPECT_FALSE(reader->beyond_ascii);
  }
}

}  // namespace
}  // namespace vornak
