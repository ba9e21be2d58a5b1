// What a list gives: the bytes of the four files for its entries, and its limits.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Entries : public ToolTest {};

TEST_F(Entries, TwoAddressesGiveAllFourFiles) {
  const Outcome outcome = run_on("192.168.0.255\r\n10.0.0.255\r\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  EXPECT_EQ(read("ipmsg32.reg"),
            "REGEDIT4\r\n"
            "[HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\0]\r\n"
            "\"\"=\"192.168.0.255\"\r\n"
            "[HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\1]\r\n"
            "\"\"=\"10.0.0.255\"\r\n");
  EXPECT_EQ(read("ipmsg16.reg"),
            "REGEDIT\r\n"
            "HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\0 = 192.168.0.255\r\n"
            "HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\1 = 10.0.0.255\r\n");
  EXPECT_EQ(read("ip_bcast"), bytes("0003 FFFFFFFF C0A800FF 0A0000FF"));
  EXPECT_EQ(read("ip.lst"), "255.255.255.255,192.168.0.255,10.0.0.255\r\n");
  EXPECT_FALSE(exists("ip_bcast."));
  EXPECT_EQ(outcome.err, "");
}

TEST_F(Entries, EmptyListGivesHeadersAndClosingsOnly) {
  write_old_outputs();
  const Outcome outcome = run_on("");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  EXPECT_EQ(read("ipmsg32.reg"), "REGEDIT4\r\n");
  EXPECT_EQ(read("ipmsg16.reg"), "REGEDIT\r\n");
  EXPECT_EQ(read("ip_bcast"), bytes("0001 FFFFFFFF"));
  EXPECT_EQ(read("ip.lst"), "255.255.255.255\r\n");
}

TEST_F(Entries, ListsGiveTheirEntries) {
  struct Case {
    const char* name;
    std::string list;
    std::vector<Row> rows;
  };
  const std::string nul(1, '\0');
  const std::vector<Case> cases = {
      {"LF line ends", "192.168.0.255\n10.0.0.255\n", {{"192.168.0.255", "C0A800FF"}, {"10.0.0.255", "0A0000FF"}}},
      {"CR inside a line vanishes", "10.0\r.0.255\n", {{"10.0.0.255", "0A0000FF"}}},
      {"Ctrl-Z ends the list mid-line", "1.2.3.4\r\n5.6\x1A.7.8\r\n9.9.9.9\r\n", {{"1.2.3.4", "01020304"}, {"5.6", "05060304"}}},
      {"last line without line end", "1.2.3.4\n5.6.7.8", {{"1.2.3.4", "01020304"}, {"5.6.7.8", "05060708"}}},
      {"blank line keeps the quad", "1.2.3.4\n\n", {{"1.2.3.4", "01020304"}, {"", "01020304"}}},
      {"16 characters leave their line end as an empty entry",
       "192.168.100.255 \n1.1.1.1\n",
       {{"192.168.100.255 ", "C0A864FF"}, {"", "C0A864FF"}, {"1.1.1.1", "01010101"}}},
      {"long line cuts into 16, 16 and the rest",
       "# office LAN, second floor, east\n",
       {{"# office LAN, se", "00000000"}, {"cond floor, east", "00000000"}, {"", "00000000"}}},
      {"40 characters", std::string(40, 'x') + "\n",
       {{std::string(16, 'x'), "00000000"}, {std::string(16, 'x'), "00000000"}, {std::string(8, 'x'), "00000000"}}},
      {"NUL cuts the text but counts in the chunk",
       "1.2.3.4" + nul + "xxxxxxxxyyyy\n",
       {{"1.2.3.4", "01020304"}, {"yyyy", "01020304"}}},
      {"first entry short leaves zeros", "10.1\n", {{"10.1", "0A010000"}}},
      {"short entry repeats earlier places", "1.2.3.4\n192.168.7\n", {{"1.2.3.4", "01020304"}, {"192.168.7", "C0A80704"}}},
      {"blanks around points", "10 . 1 . 2 . 3\n", {{"10 . 1 . 2 . 3", "0A010203"}}},
      {"numbers out of range keep their low bits", "300.1.2.3\n-1.0.0.0\n+7.010.0.65536\n",
       {{"300.1.2.3", "2C010203"}, {"-1.0.0.0", "FF000000"}, {"+7.010.0.65536", "070A0000"}}},
      {"lines that share all but a byte with the line before",
       "10.0.0.255\r\n10.0.1.255\r\n10.0.1.25\r\n10.0.1.2555\r\n10.00.1.255\n10.0.256.255\n10.0.1\n10.0.1.255\r5\n10.012.34\n0.0.0.0\n",
       {{"10.0.0.255", "0A0000FF"}, {"10.0.1.255", "0A0001FF"}, {"10.0.1.25", "0A000119"}, {"10.0.1.2555", "0A0001FB"},
        {"10.00.1.255", "0A0001FF"}, {"10.0.256.255", "0A0000FF"}, {"10.0.1", "0A0001FF"}, {"10.0.1.2555", "0A0001FB"},
        {"10.012.34", "0A0C22FB"}, {"0.0.0.0", "00000000"}}},
      {"15 characters", "255.255.255.255\r\n255.255.255.255\n255.255.255.25\r\n",
       {{"255.255.255.255", "FFFFFFFF"}, {"255.255.255.255", "FFFFFFFF"}, {"255.255.255.25", "FFFFFF19"}}},
      {"bytes that text mode would change stay raw", "10.13.26.0\n", {{"10.13.26.0", "0A0D1A00"}}},
      {"commas and blanks are written unchanged", " 1.2.3.4, x \n", {{" 1.2.3.4, x ", "01020304"}}},
      {"backslash and quote escaped in the REGEDIT4 value",
       "a\\b\"c\\\n",
       {{"a\\b\"c\\", "00000000", "a\\\\b\\\"c\\\\"}}},
      {"double-byte characters ending in 5C stay whole",
       "\x95\x5C \x83\x5C \\\n",
       {{"\x95\x5C \x83\x5C \\", "00000000", "\x95\x5C \x83\x5C \\\\"}}},
      // Its second byte went to the next chunk; the registry editor would eat the closing quote.
      {"lead byte as the last byte is left out of the REGEDIT4 value", "ab\x95\n", {{"ab\x95", "00000000", "ab"}}},
      {"comment cut in a double-byte character",
       "#\x93\x8c\x8b\x9e\x96\x7b\x8e\xd0\x82\xcc\x8a\x4b\x82\xcc\x92\x6e\x89\xba\n",
       {{"#\x93\x8c\x8b\x9e\x96\x7b\x8e\xd0\x82\xcc\x8a\x4b\x82\xcc\x92", "00000000",
         "#\x93\x8c\x8b\x9e\x96\x7b\x8e\xd0\x82\xcc\x8a\x4b\x82\xcc"},
        {"\x6e\x89\xba", "00000000"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run_on(c.list);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, said(success));
    expect_files(files_for(c.rows));
  }
}

TEST_F(Entries, LongListOfUsualAndOtherLinesGivesEveryEntry) {
  // Lines enough to fill every buffer of the list and of the outputs, the Mac table's of four
  // bytes an entry among them: addresses of every length, with LF or CR LF, between lines that
  // are no address, that have a CR inside or three places only, and empty ones. An entry whose
  // line gives fewer than four places keeps the others from the entry before it in the Mac table.
  unsigned seed = 1;
  const auto draw = [&](unsigned below) {
    seed = seed * 1103515245U + 12345U;
    return (seed >> 16) % below;
  };
  std::array<unsigned, 4> places{};
  std::string list;
  std::vector<Row> rows;
  for (unsigned line = 0; line < 36000; ++line) {
    std::array<unsigned, 4> numbers{};
    for (unsigned& number : numbers)
      number = draw(2) == 0 ? draw(256) : draw(10) * (draw(2) == 0 ? 1 : 10);
    const unsigned kind = draw(16);
    if (kind == 0)
      numbers[draw(4)] = 256 + draw(744);
    std::string text = std::to_string(numbers[0]);
    for (std::size_t at = 1; at < numbers.size(); ++at)
      text += "." + std::to_string(numbers[at]);
    std::string written = text;
    if (kind == 1) {
      text.erase(text.rfind('.'));
      written = text;
      numbers[3] = places[3];
    } else if (kind == 2) {
      text.clear();
      written.clear();
      numbers = places;
    } else if (kind == 3) {
      // A CR that ends no line is dropped: the digit behind it joins the last number.
      numbers[3] = numbers[3] % 10 * 10 + 7;
      text = text.substr(0, text.rfind('.') + 1) + std::to_string(numbers[3]);
      written = text.substr(0, text.size() - 1) + "\r7";
    }
    places = numbers;
    list += written + (draw(2) == 0 ? "\n" : "\r\n");
    char record[9];
    std::snprintf(record, sizeof record, "%02X%02X%02X%02X", places[0] & 0xFFU, places[1] & 0xFFU, places[2] & 0xFFU,
                  places[3] & 0xFFU);
    rows.push_back({text, record});
  }
  const Outcome outcome = run_on(list);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  expect_files(files_for(rows));
}

TEST_F(Entries, RecordCountIsBigEndianBehindNoPlaceholder) {
  for (const auto& [count, head] : std::vector<std::pair<unsigned, std::string>>{
           {9, "000A"}, {255, "0100"}, {65534, "FFFF"}}) {
    SCOPED_TRACE(count);
    const Outcome outcome = run_on(list_of(count));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, said(success));
    EXPECT_EQ(read("ip_bcast").substr(0, 6), bytes(head + "FFFFFFFF"));
    // Every key number in order, across each added digit.
    expect_files(files_for(std::vector<Row>(count, {"10.0.0.1", "0A000001"})));
  }
}

TEST_F(Entries, LargestListNeedsLittleStack) {
  if (launched())
    GTEST_SKIP() << "a stack limit binds the Linux program alone: Wine and DOSBox give their programs stacks of their own";
  // Far below the usual limit of 8 MiB, and below what the run's buffers take: they are not on
  // the stack, where a limit that a user sets would end the run before it says anything.
  write("list.txt", list_of(65534));
  const Outcome outcome = run({.args = {"list.txt"}, .stack_limit = 128 * 1024});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  expect_files(files_for(std::vector<Row>(65534, {"10.0.0.1", "0A000001"})));
}

TEST_F(Entries, TooManyEntriesFailAndKeepEveryOldFile) {
  write_old_outputs();
  const Outcome outcome = run_on(list_of(65535));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("アドレスが多すぎます（最大 65534 件）"));
  if (!on_dos()) {
    EXPECT_EQ(outcome.err, "vornak: list.txt: " + shift_jis("65534 件を超えています") + line_end());
  }
  expect_old_outputs();

  // With no line ends at all the list is cut into 16-character entries and refused as quickly;
  // outputs that did not exist before are gone again.
  for (const auto& name : outputs)
    std::filesystem::remove(path_of(name));
  const Outcome endless = run_on(std::string(16 * 65535 + 5000, '1'));
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.out, said("アドレスが多すぎます（最大 65534 件）"));
  EXPECT_EQ(strays({"list.txt"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace vornak_test
