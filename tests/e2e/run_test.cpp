// End-to-end cases: the built tool runs in a fresh folder and every byte it leaves is compared.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Run : public ToolTest {
 protected:
  /// Runs the tool on `list`, which is one of the outputs, and expects the refusal with every old output as it was.
  void expect_list_refused(const std::string& list) {
    SCOPED_TRACE(list);
    const Outcome outcome = run({.args = {list}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("入力ファイルと出力ファイルが同じです"));
    for (const auto& name : outputs)
      EXPECT_EQ(read(name), "old " + name);
  }

  /// One failed run whose standard error names a file.
  struct Failed {
    std::string what;
    Outcome outcome;
    std::string place;   ///< "vornak: <file>: "
    std::string reason;  ///< the C library's text on Linux
    std::string shown = {};  ///< the message on standard output, in UTF-8, where the case checks it
  };

  /// Runs the tool into each failure that names a file: a list missing or a folder, an output blocked by a folder, an output cut by the size limit.
  std::vector<Failed> fail_every_way() {
    std::vector<Failed> failed;
    std::filesystem::create_directory(dir / "folder");
    write("list.txt", "1.2.3.4\n");
    failed.push_back({"missing.txt", run({.args = {"missing.txt"}}), "vornak: missing.txt: ", "No such file or directory"});
    failed.push_back({"folder", run({.args = {"folder"}}), "vornak: folder: ", "Is a directory"});
    std::filesystem::create_directory(dir / "ip_bcast");
    failed.push_back({"blocked ip_bcast", run({.args = {"list.txt"}}), "vornak: ip_bcast: ", "Is a directory",
                      "Mac用出力ファイルをオープンできません"});
    std::filesystem::remove(dir / "ip_bcast");
    write("long.txt", list_of(20));
    failed.push_back({"size limit", run({.args = {"long.txt"}, .file_size_limit = 300}), "vornak: ipmsg32.reg: ",
                      "File too large", "Win32用出力ファイルに書き込めません"});
    return failed;
  }
};

TEST_F(Run, TwoAddressesGiveAllFourFiles) {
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

TEST_F(Run, EmptyListGivesHeadersAndClosingsOnly) {
  write_old_outputs();
  const Outcome outcome = run_on("");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  EXPECT_EQ(read("ipmsg32.reg"), "REGEDIT4\r\n");
  EXPECT_EQ(read("ipmsg16.reg"), "REGEDIT\r\n");
  EXPECT_EQ(read("ip_bcast"), bytes("0001 FFFFFFFF"));
  EXPECT_EQ(read("ip.lst"), "255.255.255.255\r\n");
}

TEST_F(Run, ListsGiveTheirEntries) {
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

TEST_F(Run, RecordCountIsBigEndianBehindNoPlaceholder) {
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

TEST_F(Run, TooManyEntriesFailAndKeepEveryOldFile) {
  write_old_outputs();
  const Outcome outcome = run_on(list_of(65535));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("アドレスが多すぎます（最大65534件）"));
  if (!on_dos()) {
    EXPECT_EQ(outcome.err, "vornak: list.txt: " + shift_jis("65534件を超えています") + "\r\n");
  }
  expect_old_outputs();

  // With no line ends at all the list is cut into 16-character entries and refused as quickly;
  // outputs that did not exist before are gone again.
  for (const auto& name : outputs)
    std::filesystem::remove(path_of(name));
  const Outcome endless = run_on(std::string(16 * 65535 + 5000, '1'));
  EXPECT_EQ(endless.status, 1);
  EXPECT_EQ(endless.out, said("アドレスが多すぎます（最大65534件）"));
  EXPECT_EQ(strays({"list.txt"}), std::vector<std::string>{});
}

TEST_F(Run, NoArgumentTouchesNoFile) {
  const Outcome outcome = run({});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力するファイル名を指定して下さい") + "usage: vornak inputfilename\r\n");
  expect_no_outputs();
}

TEST_F(Run, OptionsAnswerWithoutWritingAFile) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  ///< a line of what standard output shows after the banner
  };
  const std::vector<Case> cases = {{{"--help"}, "usage: vornak inputfilename\r\n"},
                                   {{"-h", "list.txt"}, "usage: vornak inputfilename\r\n"},
                                   {{"--version"}, "vornak 0.70\r\n"},
                                   {{"-V"}, "MIT License"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome outcome = run({.args = c.args, .env = {"LANG=en_US.UTF-8"}});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.substr(0, banner().size()), banner());
    EXPECT_NE(outcome.out.find(c.says), std::string::npos) << outcome.out;
    expect_no_outputs();
  }
  const Outcome japanese = run({.args = {"--help"}});
  EXPECT_NE(japanese.out.find(shift_jis("この説明を表示します")), std::string::npos) << japanese.out;

  // A list named like an option is reached behind "--", or by another spelling of its name.
  write("--help", "1.2.3.4\n");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--", "--help"},
                                               std::vector<std::string>{on_windows() || on_dos() ? ".\\--help" : "./--help"}}) {
    SCOPED_TRACE(args.back());
    const Outcome outcome = run({.args = args});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, said(success));
    expect_files(files_for({{"1.2.3.4", "01020304"}}));
  }
}

TEST_F(Run, SlashQuestionMarkAsksForHelpOnWindowsAndDos) {
  if (!on_windows() && !on_dos())
    GTEST_SKIP() << "on Linux /? is a file name like any other";
  const Outcome outcome = run({.args = {"/?"}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.substr(0, banner().size()), banner());
  EXPECT_NE(outcome.out.find("usage: vornak inputfilename\r\n"), std::string::npos) << outcome.out;
  expect_no_outputs();
}

TEST_F(Run, EnglishMessagesFollowTheUsersLanguage) {
  // Linux: the locale; Windows under Wine: the interface language, which Wine takes from the
  // locale; MS-DOS: LANG in the DOS environment.
  const std::vector<std::string> english =
      on_dos() ? std::vector<std::string>{"VORNAK_DOS_SETUP=set LANG=EN"} : std::vector<std::string>{"LANG=en_US.UTF-8"};
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  std::filesystem::create_directory(dir / "folder");
  write("list.txt", "1.2.3.4\n");
  const std::vector<Case> cases = {
      {{"list.txt"}, "The setup files were written.\r\n"},
      {{}, "Please name the address list.\r\nusage: vornak inputfilename\r\n"},
      {{"missing.txt"}, "Cannot open the address list.\r\n"},
      {{"ip.lst"}, "The address list is one of the output files.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
    const Outcome outcome = run({.args = c.args, .env = english});
    EXPECT_EQ(outcome.out, banner() + c.says);
  }
  // The English failure messages name the output.
  std::filesystem::remove(path_of("ip_bcast"));
  std::filesystem::create_directory(dir / "ip_bcast");
  const Outcome blocked = run({.args = {"list.txt"}, .env = english});
  EXPECT_EQ(blocked.out, banner() + "Cannot open the output file for Mac.\r\n");
}

TEST_F(Run, DosLanguageThatIsNotEnglishKeepsTheMessagesJapanese) {
  if (!on_dos())
    GTEST_SKIP() << "LANG in the DOS environment is the MS-DOS build's own setting";
  write("list.txt", "1.2.3.4\n");
  const Outcome japanese = run({.args = {"list.txt"}, .env = {"VORNAK_DOS_SETUP=set LANG=ja_JP"}});
  EXPECT_EQ(japanese.out, said(success));
}

TEST_F(Run, FailuresNameTheFileAndTheSystemsReason) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox shows standard error on its own screen only";
  for (const Failed& failed : fail_every_way()) {
    SCOPED_TRACE(failed.what);
    EXPECT_EQ(failed.outcome.status, 1);
    EXPECT_EQ(failed.outcome.err.substr(0, failed.place.size()), failed.place) << failed.outcome.err;
    // Standard output stays as it was: only the result line.
    if (!failed.shown.empty()) {
      EXPECT_EQ(failed.outcome.out, said(failed.shown));
    }
  }
}

TEST_F(Run, FailuresGiveTheCLibrarysReasonOnLinux) {
  if (launched())
    GTEST_SKIP() << "Wine words the system's reasons its own way, and DOSBox shows standard error on its own screen only";
  for (const Failed& failed : fail_every_way()) {
    SCOPED_TRACE(failed.what);
    EXPECT_EQ(failed.outcome.err, failed.place + failed.reason + "\r\n");
  }
  write("list.txt", "1.2.3.4\n");
  std::filesystem::remove(dir / "ip.lst");
  std::filesystem::create_symlink("/dev/full", dir / "ip.lst");
  const Outcome full = run({.args = {"list.txt"}});
  EXPECT_EQ(full.err, "vornak: ip.lst: No space left on device\r\n");
}

TEST_F(Run, LinesThatAreNoAddressAreWarnedAbout) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox shows standard error on its own screen only";
  const std::string list =
      "1.2.3.4\n"                // 1: an address
      "abc\n"                    // 2: none; the Mac table repeats 1.2.3.4
      "300.1.2.3\n"              // 3: out of range; 300 is 44 in the table
      "\n"                       // 4: empty, not warned about
      "192.168.100.255 # HQ\n"   // 5: 20 characters, two entries
      "10 . 1 . 2 . 3\r\n"        // 6: blanks and CR LF are allowed
      "192.168.7\n"              // 7: three numbers; the fourth place keeps 3
      "-1.2.3.4\n"               // 8: a sign is allowed, but -1 is out of range
      "5.6.7.8\n"                // 9: an address
      "# the last line, without a line end";  // 10: split into 16, 16 and 3
  write("list.txt", list);
  const Outcome outcome = run({.args = {"list.txt"}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err,
            "vornak: list.txt:2: not an address; the Mac table gets 1.2.3.4 for it\r\n"
            "vornak: list.txt:3: not an address; the Mac table gets 44.1.2.3 for it\r\n"
            "vornak: list.txt:5: longer than 15 characters; split into 2 entries: 192.168.100.255 and 192.168.100.255 for the Mac table\r\n"
            "vornak: list.txt:7: not an address; the Mac table gets 192.168.7.3 for it\r\n"
            "vornak: list.txt:8: not an address; the Mac table gets 255.2.3.4 for it\r\n"
            "vornak: list.txt:10: longer than 15 characters; split into 3 entries: 5.6.7.8, 5.6.7.8 and 5.6.7.8 for the Mac table\r\n");
  const Outcome japanese = run({.args = {"list.txt"}});
  EXPECT_EQ(japanese.err.substr(0, 22 + 40), "vornak: list.txt:2: " + shift_jis("アドレスとして読めません。Mac用の表には 1.2.3.4 が入ります").substr(0, 42));

  // At most 20, then the count of the rest.
  std::string many;
  for (int n = 0; n < 25; ++n)
    many += "x\n";
  write("many.txt", many);
  const Outcome capped = run({.args = {"many.txt"}, .env = {"LANG=en_US.UTF-8"}});
  std::size_t lines = 0;
  for (const char c : capped.err)
    lines += c == '\n' ? 1 : 0;
  EXPECT_EQ(lines, 21U);
  EXPECT_NE(capped.err.find("vornak: many.txt:20: "), std::string::npos);
  EXPECT_EQ(capped.err.find("vornak: many.txt:21: "), std::string::npos);
  EXPECT_NE(capped.err.find("vornak: many.txt: 5 more warnings\r\n"), std::string::npos) << capped.err;
}

TEST_F(Run, ArgumentsAfterTheFirstAreIgnored) {
  write("list.txt", "1.2.3.4\n");
  const Outcome outcome = run({.args = {"list.txt", "missing.txt", "-x"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

TEST_F(Run, WildcardTakesTheFirstMatchOnWindows) {
  if (!on_windows())
    GTEST_SKIP() << "the shell expands wildcards here";
  // Two matches: the first that the directory lists is taken, whole, and the other is not read.
  write("only2.lst", "2.2.2.2\n");
  write("only1.lst", "1.1.1.1\n");
  write("other.txt", "3.3.3.3\n");
  const Outcome outcome = run({.args = {"onl*.lst"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read("ip.lst"), "255.255.255.255,1.1.1.1\r\n");

  // Directories are skipped, "." among them, as on MS-DOS: in a folder that holds a directory
  // a.txt and a file b.txt, "*" (before any output exists) and "*.txt" both take b.txt.
  std::filesystem::create_directories(dir / "sub" / "a.txt");
  write("sub/b.txt", "4.4.4.4\n");
  for (const char* pattern : {"*", "*.txt"}) {
    SCOPED_TRACE(pattern);
    const Outcome skipped = run({.args = {pattern}, .subfolder = "sub"});
    EXPECT_EQ(skipped.status, 0);
    EXPECT_EQ(skipped.out, said(success));
    EXPECT_EQ(read("sub/ip.lst"), "255.255.255.255,4.4.4.4\r\n");
  }
}

TEST_F(Run, ListThatCannotBeOpenedTouchesNoFile) {
  std::filesystem::create_directory(dir / "folder");
  for (const char* list : {"missing.txt", "folder"}) {
    SCOPED_TRACE(list);
    const Outcome outcome = run({.args = {list}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("入力ファイルをオープンできません"));
    expect_no_outputs();
  }
}

TEST_F(Run, BlockedOutputStopsTheRunAndKeepsEveryOldFile) {
  for (std::size_t blocked = 0; blocked < outputs.size(); ++blocked) {
    SCOPED_TRACE(outputs[blocked]);
    for (const auto& name : outputs)
      std::filesystem::remove_all(dir / name);
    write("list.txt", "1.2.3.4\n");
    // The first output before the blocked one is new, the others are old and must stay whole.
    for (std::size_t slot = 1; slot < blocked; ++slot)
      write(outputs[slot], "old " + outputs[slot]);
    std::filesystem::create_directory(dir / outputs[blocked]);
    const Outcome outcome = run({.args = {"list.txt"}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said(slots[blocked] + "用出力ファイルをオープンできません"));
    // The output the run created only to hold it is removed again.
    for (std::size_t slot = 0; slot < outputs.size(); ++slot) {
      if ((slot == 0 && blocked > 0) || slot > blocked) {
        EXPECT_FALSE(exists(outputs[slot])) << outputs[slot];
      } else if (slot < blocked) {
        EXPECT_EQ(read(outputs[slot]), "old " + outputs[slot]);
      }
    }
    EXPECT_EQ(read("list.txt"), "1.2.3.4\n");
  }
}

TEST_F(Run, ListThatIsAnOutputIsRefused) {
  write_old_outputs();
  for (const std::string list : {"ipmsg32.reg", on_dos() ? ".\\ipmsg16.reg" : "./ipmsg16.reg"})
    expect_list_refused(list);
}

TEST_F(Run, ListLinkedToAnOutputIsRefused) {
  if (on_dos())
    GTEST_SKIP() << "FAT has no links";
  write_old_outputs();
  ASSERT_EQ(symlink("ip.lst", (dir / "linked.txt").c_str()), 0);
  ASSERT_EQ(link((dir / "ip_bcast").c_str(), (dir / "hard.txt").c_str()), 0);
  for (const std::string list : {"linked.txt", "hard.txt"})
    expect_list_refused(list);
}

TEST_F(Run, WriteFailureNamesTheOutputAndIsNoSuccess) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox does not pass a size limit on; the DOS cases fill a disk instead";
  const std::string list = list_of(2000);
  // The size limit cuts the largest file, the Win32 script, early, midway and near its end.
  for (const long limit : {300L, 5000L, 133000L}) {
    SCOPED_TRACE(limit);
    write("list.txt", list);
    write_old_outputs();
    const Outcome outcome = run({.args = {"list.txt"}, .file_size_limit = limit});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("Win32用出力ファイルに書き込めません"));
    expect_old_outputs();
  }
}

TEST_F(Run, FullDeviceOrUnseekablePipeFailsThatOutput) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS has no links to a device or a FIFO";
  // A full device in place of one output fails that output alone.
  for (std::size_t slot = 0; slot < outputs.size(); ++slot) {
    SCOPED_TRACE(outputs[slot]);
    for (const auto& name : outputs)
      std::filesystem::remove(dir / name);
    symlink("/dev/full", (dir / outputs[slot]).c_str());
    const Outcome outcome = run_on("1.2.3.4\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said(slots[slot] + "用出力ファイルに書き込めません"));
  }
  // A pipe that is read takes the records but cannot move back to the count: the rewind is checked too.
  // The read end is open before the run starts, so that the run never meets a FIFO without a reader.
  for (const auto& name : outputs)
    std::filesystem::remove(dir / name);
  ASSERT_EQ(mkfifo((dir / "ip_bcast").c_str(), 0644), 0);
  const int reader = open((dir / "ip_bcast").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const Outcome rewind = run_on("1.2.3.4\n");
  EXPECT_EQ(rewind.status, 1);
  EXPECT_EQ(rewind.out, said("Mac用出力ファイルに書き込めません"));
  close(reader);
}

TEST_F(Run, StandardOutputThatCannotBeWrittenFailsTheRun) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox writes the program's standard output to a file of its own";
  write("list.txt", "1.2.3.4\n");
  const Files files = files_for({{"1.2.3.4", "01020304"}});
  const Outcome full = run({.args = {"list.txt"}, .stdout_path = "/dev/full"});
  EXPECT_EQ(full.status, 1);
  expect_files(files);
}

TEST_F(Run, StandardOutputThatIsGoneFailsTheRun) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox writes the program's standard output to a file of its own";
  write("list.txt", "1.2.3.4\n");
  const Files files = files_for({{"1.2.3.4", "01020304"}});
  // A pipe that nobody reads: no death by SIGPIPE, but a failed run with its note.
  const Outcome unread = run({.args = {"list.txt"}, .unread_stdout = true});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.err, shift_jis("標準出力に書き込めません") + "\r\n");
  expect_files(files);
  // Closed, its descriptor must not pass to a setup file: the files hold no banner.
  const Outcome closed = run({.args = {"list.txt"}, .close_stdout = true});
  EXPECT_EQ(closed.status, 1);
  expect_files(files);
  const Outcome no_argument = run({.close_stdout = true});
  EXPECT_EQ(no_argument.status, 1);
}

TEST_F(Run, ReadErrorIsNoEndOfList) {
  if (launched())
    GTEST_SKIP() << "needs /proc";
  // Reading a process's own memory at offset 0 fails with EIO.
  const Outcome outcome = run({.args = {"/proc/self/mem"}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力ファイルを読み込めません"));
}

/// The language and encoding that a locale setting gives the messages on Linux.
enum class Shown { sjis, utf8, english };

/// Locale settings of the environment, and what each gives on Linux.
const std::vector<std::pair<std::vector<std::string>, Shown>> locale_cases = {
    {{}, Shown::sjis},
    {{"LANG=ja_JP.SJIS"}, Shown::sjis},
    {{"LANG=ja_JP.UTF-8"}, Shown::utf8},
    {{"LANG=C.utf8"}, Shown::utf8},
    {{"LANG=POSIX"}, Shown::sjis},
    {{"LC_CTYPE=ja_JP.UTF-8", "LANG=ja_JP.SJIS"}, Shown::utf8},
    {{"LC_ALL=C", "LC_CTYPE=C.UTF-8", "LANG=C.UTF-8"}, Shown::sjis},
    {{"LANG=en_US.UTF-8"}, Shown::english},
    {{"LC_MESSAGES=de_DE", "LANG=ja_JP.UTF-8"}, Shown::english},
    {{"LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8@euro"}, Shown::english},
    {{"LC_ALL=ja_JP.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, Shown::utf8},
};

TEST_F(Run, LocaleChoosesTheLanguageAndTheEncoding) {
  if (launched())
    GTEST_SKIP() << "Wine takes the language from its own settings and DOSBox from the DOS environment: "
                    "EnglishMessagesFollowTheUsersLanguage covers them";
  for (const auto& [env, shown] : locale_cases) {
    SCOPED_TRACE(env.empty() ? "no locale" : env.back());
    const Outcome outcome = run_on("1.2.3.4\n", env);
    EXPECT_EQ(outcome.status, 0);
    const std::string expected = shown == Shown::english ? "The setup files were written."
                                 : shown == Shown::utf8  ? success
                                                         : shift_jis(success);
    EXPECT_EQ(outcome.out, banner() + expected + "\r\n");
  }
}

TEST_F(Run, AnyHostLocaleLetsALaunchedRunWriteItsFiles) {
  if (!launched())
    GTEST_SKIP() << "LocaleChoosesTheLanguageAndTheEncoding runs these settings on Linux, with their messages";
  for (const auto& [env, shown] : locale_cases) {
    SCOPED_TRACE(env.empty() ? "no locale" : env.back());
    const Outcome outcome = run_on("1.2.3.4\n", env);
    EXPECT_EQ(outcome.status, 0);
  }
}

/// True when every folder above `path` lets other users through.
bool others_may_reach(const std::filesystem::path& path) {
  for (auto folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0)
      return false;
    if (folder == folder.root_path())
      break;
  }
  return true;
}

TEST_F(Run, OutputsAreOpenedForWritingOnly) {
  if (launched())
    GTEST_SKIP() << "needs setpriv and FIFOs";
  // Outputs that their owner may write but not read are no obstacle.
  write("list.txt", "1.2.3.4\n");
  write_old_outputs();
  for (const auto& name : outputs)
    ASSERT_EQ(chmod((dir / name).c_str(), 0200), 0);
  Outcome write_only;
  if (geteuid() != 0) {
    write_only = run({.args = {"list.txt"}});
  } else {
    // Root may read whatever the mode bits say: only the tool's own process runs as nobody,
    // from a copy in the case's folder, which nobody can reach where the checkout may be private.
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr)
      GTEST_SKIP() << "no user nobody to run the tool as";
    if (!others_may_reach(dir))
      GTEST_SKIP() << "the temporary folder " << dir.parent_path() << " is closed to other users";
    std::filesystem::copy_file(binary_path(), dir / "vornak");
    ASSERT_EQ(chmod((dir / "vornak").c_str(), 0755), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    for (const auto& name : outputs)
      ASSERT_EQ(chown((dir / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    write_only = run_program("setpriv", {.args = {"--reuid=" + std::to_string(nobody->pw_uid),
                                                  "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups",
                                                  (dir / "vornak").string(), "list.txt"}});
  }
  EXPECT_EQ(write_only.status, 0);
  EXPECT_EQ(write_only.out, said(success));
  for (const auto& name : outputs) {
    struct stat status {};
    ASSERT_EQ(stat((dir / name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0200U) << name;
    ASSERT_EQ(chmod((dir / name).c_str(), 0600), 0);
  }
  expect_files(files_for({{"1.2.3.4", "01020304"}}));

  // A FIFO that nobody reads in place of a text output fails its open at once, before any
  // old output is emptied.
  write_old_outputs();
  std::filesystem::remove(dir / "ip.lst");
  ASSERT_EQ(mkfifo((dir / "ip.lst").c_str(), 0644), 0);
  const Outcome unread = run_on("1.2.3.4\n");
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.out, said("Java,X用出力ファイルをオープンできません"));
  for (std::size_t slot = 0; slot < 3; ++slot)
    EXPECT_EQ(read(outputs[slot]), "old " + outputs[slot]);
}

TEST_F(Run, OutputsThatAreOneFileAreRefused) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS has no links";
  struct Case {
    const char* name;
    std::size_t slot;  ///< the later of the two outputs, which is refused
    bool hard;         ///< a hard link rather than a symbolic one
  };
  for (const Case& c : {Case{"ipmsg16.reg a hard link to ipmsg32.reg", 1, true},
                        Case{"ip.lst a symbolic link to ip_bcast", 3, false}}) {
    SCOPED_TRACE(c.name);
    for (const auto& name : outputs)
      std::filesystem::remove(dir / name);
    write_old_outputs();
    const std::string earlier = c.slot == 1 ? outputs[0] : outputs[2];
    std::filesystem::remove(dir / outputs[c.slot]);
    if (c.hard)
      std::filesystem::create_hard_link(dir / earlier, dir / outputs[c.slot]);
    else
      std::filesystem::create_symlink(earlier, dir / outputs[c.slot]);
    const Outcome outcome = run_on("1.2.3.4\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said(slots[c.slot] + "用出力ファイルをオープンできません"));
    for (std::size_t slot = 0; slot < outputs.size(); ++slot) {
      if (slot != c.slot) {
        EXPECT_EQ(read(outputs[slot]), "old " + outputs[slot]);
      }
    }
  }
}

TEST_F(Run, StandardOutputIntoAnOutputIsRefused) {
  if (on_dos())
    GTEST_SKIP() << "the DOS cases redirect standard output in DOS itself";
  // Wine gives a standard handle inherited from a Linux descriptor no volume serial number.
  if (on_windows())
    GTEST_SKIP() << "Wine cannot tell which volume standard output is on";
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  // Refused before the banner, on standard error alone: `>>` keeps the old file as it was, and
  // after `>` the redirection itself has emptied it already.
  const std::string message = "Java,X用出力ファイルをオープンできません";
  const std::string refusal = shift_jis(message) + "\r\n" + "vornak: ip.lst: " + shift_jis("標準出力の書き込み先です") + "\r\n";
  const Outcome appended = run({.args = {"list.txt"}, .stdout_path = path_of("ip.lst").string(), .append_stdout = true});
  EXPECT_EQ(appended.status, 1);
  EXPECT_EQ(appended.err, refusal);
  EXPECT_EQ(read("ip.lst"), "old ip.lst");
  const Outcome outcome = run({.args = {"list.txt"}, .stdout_path = path_of("ip.lst").string()});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, refusal);
  EXPECT_EQ(read("ip.lst"), "");
  for (std::size_t slot = 0; slot < 3; ++slot)
    EXPECT_EQ(read(outputs[slot]), "old " + outputs[slot]);
}

TEST_F(Run, NullDeviceMayBeEveryOutputAndStandardOutput) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS has no links to a device";
  if (on_windows())
    GTEST_SKIP() << "under Wine the run cannot write the Mac file to a host device: it fails and says so";
  write("list.txt", "1.2.3.4\n");
  // Devices are no files of the run's: every output and standard output may be /dev/null.
  for (const auto& name : outputs) {
    std::filesystem::remove(dir / name);
    std::filesystem::create_symlink("/dev/null", dir / name);
  }
  const Outcome discarded = run({.args = {"list.txt"}, .stdout_path = "/dev/null"});
  EXPECT_EQ(discarded.status, 0);
}

TEST_F(Run, FifoThatIsListAndOutputIsRefusedWithoutAWriter) {
  if (launched())
    GTEST_SKIP() << "needs a FIFO";
  // Nobody writes to it: the run must refuse it rather than wait for a writer forever.
  ASSERT_EQ(mkfifo((dir / "ip.lst").c_str(), 0644), 0);
  const Started started = start({.args = {"ip.lst"}});
  const bool hung = !ends_within(started);
  EXPECT_FALSE(hung) << "still waiting after " << patience.count() << " ms";
  if (hung)
    kill(started.pid, SIGKILL);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力ファイルと出力ファイルが同じです"));

  // A FIFO list that is no output still waits for its writer, and reads what it writes.
  ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0644), 0);
  std::filesystem::remove(dir / "ip.lst");
  const Started run = start({.args = {"list.fifo"}});
  // Its wait is an open that sleeps until a writer comes, which /proc shows.
  const bool waits = wait_until([&] { return !still_running(run) || sleeps_in_call(run, SYS_openat); });
  EXPECT_TRUE(waits && still_running(run)) << "the run did not wait for a writer";
  const Started writer = start_program("sh", {.args = {"-c", "echo 1.2.3.4 > list.fifo"}, .stdout_path = "/dev/null"});
  EXPECT_EQ(wait(run).status, 0);
  wait(writer);
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

TEST_F(Run, StandardOutputIntoTheListIsRefusedBeforeTheBanner) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox writes the program's standard output to a file of its own";
  if (on_windows())
    GTEST_SKIP() << "Wine cannot tell which volume standard output is on";
  // As `vornak list.txt >> list.txt` would: the banner must not become part of the list.
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  const Outcome outcome = run({.args = {"list.txt"}, .stdout_path = (dir / "list.txt").string(), .append_stdout = true});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, shift_jis("入力ファイルと出力ファイルが同じです") + "\r\n" + "vornak: list.txt: " +
                             shift_jis("標準出力の書き込み先です") + "\r\n");
  EXPECT_EQ(read("list.txt"), "1.2.3.4\n");
  expect_old_outputs();
}

TEST_F(Run, ReadErrorMidListIsNoEndOfList) {
  if (launched())
    GTEST_SKIP() << "needs a pseudo-terminal";
  // A pseudo-terminal whose other side closes fails the next read with EIO.
  // Not inherited: the run must be the only other holder of the terminal's far side.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  const int held = open(side.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  write_old_outputs();
  const std::string lines = "1.2.3.4\n5.6.7.8\n";
  ASSERT_EQ(::write(terminal, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  const auto unread = [&] {
    int count = -1;
    return ioctl(held, FIONREAD, &count) == 0 ? count : -1;
  };
  // The lines wait at the far side before the run starts: none left there later means the run took them.
  ASSERT_TRUE(wait_until([&] { return unread() == static_cast<int>(lines.size()); })) << unread();
  const Started started = start({.args = {side}});
  // Closed only once the run has taken every line and sleeps in its next read: a read that
  // begins after the close finds the terminal hung up, which reads as an end, not an error.
  EXPECT_TRUE(wait_until([&] { return unread() == 0 && sleeps_in_call(started, SYS_read); }))
      << unread() << " bytes unread";
  close(terminal);
  const Outcome outcome = wait(started);
  close(held);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力ファイルを読み込めません"));
  expect_old_outputs({});
}

TEST_F(Run, NamesOutsideAsciiAreFilesLikeAnyOther) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS names are 8.3 ASCII";
  const std::string separator = on_windows() ? "\\" : "/";
  // The list named through its folder's parent is still the ip.lst that the run would write.
  std::filesystem::create_directory(dir / "設定");
  write("設定/ip.lst", "old ip.lst");
  const Outcome same = run({.args = {".." + separator + "設定" + separator + "ip.lst"},
                            .env = {"LANG=ja_JP.UTF-8"},
                            .subfolder = "設定"});
  EXPECT_EQ(same.status, 1);
  const std::string refused = "入力ファイルと出力ファイルが同じです";
  EXPECT_EQ(same.out, banner() + (launched() ? shift_jis(refused) : refused) + "\r\n");
  EXPECT_EQ(read("設定/ip.lst"), "old ip.lst");
  // A name that no narrow code page but Japanese can hold, in a locale that is not Japanese.
  write("リスト.txt", "1.2.3.4\n");
  const Outcome other = run({.args = {"リスト.txt"}, .env = {"LANG=C.UTF-8"}});
  EXPECT_EQ(other.status, 0);
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

TEST_F(Run, TwoRunsInOneFolderNeverMixTheirFiles) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  write("a.txt", numbered_list("10.0", 10000));
  write("b.txt", numbered_list("172.16", 9000));
  const Files a = files_for(numbered_rows("10.0", 10000));
  const Files b = files_for(numbered_rows("172.16", 9000));
  // Without the locks, most of 20 tries mixed the two lists here, on Linux and under Wine.
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE(attempt);
    const Started first = start({.args = {"a.txt"}, .stdout_path = (dir / "a.out").string()});
    const Started second = start({.args = {"b.txt"}, .stdout_path = (dir / "b.out").string()});
    EXPECT_EQ(wait(first).status, 0);
    EXPECT_EQ(wait(second).status, 0);
    const bool is_a = read("ip.lst") == a.javax;
    const Files& expected = is_a ? a : b;
    EXPECT_EQ(read("ipmsg32.reg"), expected.win32);
    EXPECT_EQ(read("ipmsg16.reg"), expected.win16);
    EXPECT_EQ(read("ip_bcast"), expected.mac);
    EXPECT_EQ(read("ip.lst"), expected.javax);
    if (HasFailure())
      break;
  }
}

/// A lock held on an output by another holder than the run, until release().
struct Held {
  int fd = -1;               ///< this test's own descriptor, on Linux
  Started holder = {};       ///< the holder program, under Wine
  std::filesystem::path path = {};
};

class Locks : public Run {
 protected:
  /// True when a process other than the run can hold a lock on an output here.
  static bool can_hold_locks() {
#ifdef VORNAK_LOCK_HOLDER
    return true;
#else
    return !launched();
#endif
  }

  /// Holds a write lock on the whole of `name`, as a run of the tool does; false when it cannot.
  bool hold_lock(const std::string& name, Held& held) {
    held.path = dir / name;
#ifdef VORNAK_LOCK_HOLDER
    held.holder = start_program(VORNAK_WINE, {.args = {VORNAK_LOCK_HOLDER, name}, .stdout_path = "/dev/null"});
    wait_until([&] { return exists(name + ".held") || !still_running(held.holder); });
    return exists(name + ".held");
#else
    held.fd = open(held.path.c_str(), O_WRONLY | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return held.fd >= 0 && fcntl(held.fd, F_SETLK, &whole) == 0;
#endif
  }

  /// Waits until the run waits for the lock: on Linux until it sleeps in fcntl, under Wine until it says that it waits.
  static bool waits_for_lock(const Started& started) {
    // It says so just before the wait. Wine keeps a wait for a lock inside its server, where
    // nothing outside shows it: under Wine the message is all that can be seen.
    const bool said_so = holds_at_least(started.err_path, 1);
    if (launched())
      return said_so;
    return said_so && wait_until([&] { return !still_running(started) || sleeps_in_call(started, SYS_fcntl); }) &&
           still_running(started);
  }

  /// Lets the lock go, and leaves the folder as it was.
  void release(Held& held) {
    if (held.fd >= 0) {
      close(held.fd);
    } else {
      write(held.path.filename().string() + ".release", "");
      wait(held.holder);
      std::filesystem::remove(held.path.string() + ".held");
      std::filesystem::remove(held.path.string() + ".release");
    }
  }
};


TEST_F(Locks, RunWaitsForTheOneThatHoldsItsFiles) {
  if (!can_hold_locks())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  Held held;
  ASSERT_TRUE(hold_lock("ipmsg16.reg", held));
  const Started started = start({.args = {"list.txt"}});
  EXPECT_TRUE(waits_for_lock(started));
  EXPECT_TRUE(still_running(started));
  for (const auto& name : outputs)
    EXPECT_EQ(read(name), "old " + name) << "touched while waiting";
  release(held);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  // Said once, before the wait, so that the run does not look hung.
  EXPECT_EQ(outcome.err, shift_jis("同じディレクトリで実行中の別の vornak が終わるまで待ちます") + "\r\n");
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

TEST_F(Locks, OutputReplacedOrRemovedWhileTheRunWaitsIsWrittenAtItsName) {
  if (!can_hold_locks())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  // The lock holds the run between its opens and its first write; the files at the names once
  // it is had are the ones it replaces.
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  Held held;
  ASSERT_TRUE(hold_lock("ipmsg32.reg", held));
  const Started started = start({.args = {"list.txt"}});
  EXPECT_TRUE(waits_for_lock(started));
  write("decoy", "someone else's file");
  std::filesystem::rename(dir / "decoy", dir / "ip.lst");
  std::filesystem::remove(dir / "ipmsg16.reg");
  release(held);
  EXPECT_EQ(wait(started).status, 0);
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
  EXPECT_EQ(strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}), std::vector<std::string>{});
}

TEST_F(Run, SignalWhileTheListArrivesKeepsEveryOldFile) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox takes no Ctrl-Break from outside";
  // Wine turns SIGINT alone into the console's Ctrl-C event; the other signals end it at once.
  const std::vector<int> signals = on_windows() ? std::vector<int>{SIGINT} : std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (const int signal : signals) {
    SCOPED_TRACE(signal);
    write_old_outputs();
    std::filesystem::remove(dir / "list.fifo");
    ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0644), 0);
    // The case itself holds the list open for writing before the run starts: Wine reads a FIFO
    // that has no writer yet as an empty list, so a writer started beside the run could lose the
    // race and leave a finished run to be signalled. Some lines, then the run waits for more.
    const int fifo = open((dir / "list.fifo").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    const std::string lines = "1.2.3.4\n5.6.7.8\n";
    ASSERT_EQ(::write(fifo, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    const Started started = start({.args = {"list.fifo"}});
    const auto unread = [&] {
      int count = -1;
      return ioctl(fifo, FIONREAD, &count) == 0 ? count : -1;
    };
    // The banner comes after the handlers are in place; a signal before them would prove nothing.
    // Then the run takes both lines and waits for more: on Linux /proc shows it sleep in its
    // read; under Wine, whose wait for a FIFO shows nothing outside, the lines being gone is all
    // that can be seen.
    const bool waiting =
        holds_at_least(started.out_path, banner().size()) && wait_until([&] {
          return !still_running(started) || (unread() == 0 && (launched() || sleeps_in_call(started, SYS_read)));
        }) && still_running(started);
    if (!waiting)
      close(fifo);
    ASSERT_TRUE(waiting) << unread() << " bytes unread";
    kill(started.pid, signal);
    // On Linux the read ends at the signal: the writer stays, so that only the signal can end
    // the run. Wine goes on waiting for the FIFO, and when its Ctrl-C handler has run cannot be
    // seen from outside; the run notices the request between two entries, so the case gives it
    // one more line whenever it has taken the last, until it ends.
    const bool ended = wait_until([&] {
      if (!still_running(started))
        return true;
      const std::string more = "1.2.3.4\n";
      if (on_windows() && unread() == 0) {
        EXPECT_EQ(::write(fifo, more.data(), more.size()), static_cast<ssize_t>(more.size()));
      }
      return false;
    });
    EXPECT_TRUE(ended) << "still running after the signal";
    if (!ended)
      kill(started.pid, SIGKILL);
    close(fifo);
    const Outcome outcome = wait(started);
    // On Linux the run dies by the signal once it has cleaned up, as shells expect.
    EXPECT_EQ(outcome.signal, on_windows() ? 0 : signal);
    EXPECT_EQ(outcome.status, on_windows() ? 1 : -1);
    EXPECT_EQ(outcome.out, said("中断しました（設定ファイルは変更されていません）"));
    expect_old_outputs({"list.fifo"});
  }
}

TEST_F(Run, LinkedDeviceAndSpecialOutputs) {
  if (launched())
    GTEST_SKIP() << "needs links and FIFOs of the host";
  write("list.txt", "1.2.3.4\n");
  // A symbolic link stays a link, and the file it leads to gets the new bytes.
  std::filesystem::create_directory(dir / "real");
  write("real/ip.lst", "old ip.lst");
  std::filesystem::create_symlink("real/ip.lst", dir / "ip.lst");
  // A file with a second name is written over in place, so that both names keep showing it.
  write("ipmsg16.reg", "old ipmsg16.reg");
  std::filesystem::create_hard_link(dir / "ipmsg16.reg", dir / "other.reg");
  const Outcome outcome = run({.args = {"list.txt"}});
  EXPECT_EQ(outcome.status, 0);
  const Files files = files_for({{"1.2.3.4", "01020304"}});
  expect_files(files);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "ip.lst"));
  EXPECT_EQ(read("real/ip.lst"), files.javax);
  EXPECT_EQ(read("other.reg"), files.win16);
  EXPECT_EQ(strays({"ip.lst", "ip.lst"}, "real"), std::vector<std::string>{});
  EXPECT_EQ(strays({"list.txt", "real", "other.reg", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}),
            std::vector<std::string>{});

  // A failed run leaves the link and its file as they were.
  write("real/ip.lst", "old ip.lst");
  const Outcome failed = run({.args = {"list.txt"}, .file_size_limit = 50});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(read("real/ip.lst"), "old ip.lst");
  EXPECT_EQ(strays({"ip.lst"}, "real"), std::vector<std::string>{});
}

TEST_F(Run, ReplacedFilesKeepTheirModeOwnerAndGroup) {
  if (launched())
    GTEST_SKIP() << "host owners and modes";
  write("list.txt", "1.2.3.4\n");
  write_old_outputs();
  const passwd* nobody = getpwnam("nobody");
  const bool as_root = geteuid() == 0 && nobody != nullptr;
  for (const auto& name : outputs) {
    ASSERT_EQ(chmod((dir / name).c_str(), 0640), 0);
    if (as_root) {
      ASSERT_EQ(chown((dir / name).c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
  }
  struct stat before {};
  ASSERT_EQ(stat((dir / "ip.lst").c_str(), &before), 0);
  EXPECT_EQ(run({.args = {"list.txt"}}).status, 0);
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
  for (const auto& name : outputs) {
    struct stat after {};
    ASSERT_EQ(stat((dir / name).c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640U) << name;
    EXPECT_EQ(after.st_uid, before.st_uid) << name;
    EXPECT_EQ(after.st_gid, before.st_gid) << name;
  }
  EXPECT_EQ(strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}), std::vector<std::string>{});
}

TEST_F(Run, RunsWhoseLinksCrossNeverWaitForEachOther) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  if (on_windows())
    GTEST_SKIP() << "Wine follows host links to the files it locks";
  // a/ipmsg32.reg and b/ipmsg16.reg are one file, a/ipmsg16.reg and b/ipmsg32.reg another: runs
  // that locked in the order of their slots waited for each other in a circle.
  for (const char* folder : {"a", "b", "shared"})
    std::filesystem::create_directory(dir / folder);
  write("shared/x", "old x");
  write("shared/y", "old y");
  std::filesystem::create_symlink("../shared/x", dir / "a/ipmsg32.reg");
  std::filesystem::create_symlink("../shared/y", dir / "a/ipmsg16.reg");
  std::filesystem::create_symlink("../shared/y", dir / "b/ipmsg32.reg");
  std::filesystem::create_symlink("../shared/x", dir / "b/ipmsg16.reg");
  write("list.txt", numbered_list("10.0", 3000));
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE(attempt);
    const Started first = start({.args = {"../list.txt"}, .stdout_path = (dir / "a.out").string(), .subfolder = "a"});
    const Started second = start({.args = {"../list.txt"}, .stdout_path = (dir / "b.out").string(), .subfolder = "b"});
    const bool hung = !ends_within(first) || !ends_within(second);
    EXPECT_FALSE(hung);
    if (hung) {
      kill(first.pid, SIGKILL);
      kill(second.pid, SIGKILL);
    }
    EXPECT_EQ(wait(first).status, 0);
    EXPECT_EQ(wait(second).status, 0);
    if (HasFailure())
      break;
  }
}

}  // namespace
}  // namespace vornak_test
