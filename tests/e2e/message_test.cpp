// What a run says: its language and encoding as the user's settings choose them, and its warnings.

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Messages : public ToolTest {};

TEST_F(Messages, FollowTheUsersLanguage) {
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
      {{"ip.lst"}, "The address list is also an output.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
    const Outcome outcome = run({.args = c.args, .env = english});
    EXPECT_EQ(outcome.out, banner() + lines(c.says));
  }
  // The English failure messages name the output.
  std::filesystem::remove(path_of("ip_bcast"));
  std::filesystem::create_directory(dir / "ip_bcast");
  const Outcome blocked = run({.args = {"list.txt"}, .env = english});
  EXPECT_EQ(blocked.out, banner() + "Cannot open the output file for Mac." + line_end());
}

TEST_F(Messages, DosLanguageFollowsLang) {
  if (!on_dos())
    GTEST_SKIP() << "LANG in the DOS environment is the MS-DOS build's own setting";
  write("list.txt", "1.2.3.4\n");
  // Japanese without LANG, as a Japanese DOS expects, and in code page 932 whatever codeset LANG
  // names; English for any LANG whose language is not JA: C, POSIX, Jamaican and Javanese among them.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true}, {"set LANG=ja_JP", true}, {"set LANG=JA", true}, {"set LANG=ja_JP.UTF-8", true}, {"set LANG=C", false},
      {"set LANG=POSIX", false}, {"set LANG=EN", false}, {"set LANG=jam_JM", false}, {"set LANG=JV", false}};
  for (const auto& [setup, japanese] : cases) {
    SCOPED_TRACE(setup.empty() ? "no LANG" : setup);
    const Outcome outcome = run({.args = {"list.txt"}, .env = {"VORNAK_DOS_SETUP=" + setup}});
    EXPECT_EQ(outcome.out, japanese ? said(success) : banner() + "The setup files were written." + line_end());
  }
}

/// A line of a list, and the warning it gets, after "vornak: list.txt:N: " (English, then Japanese).
struct Warned {
  std::string line;
  std::string english;
  std::string japanese;  ///< UTF-8
};

// Each line follows "1.2.3.4", whose numbers stand in the places a line does not reach.
const std::vector<Warned> warned_lines = {
    {"abc", "not an address; the Mac table gets 1.2.3.4", "IP アドレスとして解釈できません。Mac 用の表には 1.2.3.4 が入ります"},
    {"300.1.2.3", "not an address; the Mac table gets 44.1.2.3", "IP アドレスとして解釈できません。Mac 用の表には 44.1.2.3 が入ります"},
    {"", "an empty line; all four files get an empty entry for it", "空行です。4 つのファイルすべてに空のエントリが入ります"},
    {"# HQ", "not an address, and the list has no comments; the Mac table gets 1.2.3.4",
     "IP アドレスではありません（リストにコメントは書けません）。Mac 用の表には 1.2.3.4 が入ります"},
    {"# Head office subnets",
     "not an address, and the list has no comments; longer than 15 bytes, split into 2 entries; "
     "the Mac table gets 1.2.3.4 and 1.2.3.4",
     "IP アドレスではありません（リストにコメントは書けません）。15 バイトを超えるため、2 個のエントリに分割しました。"
     "Mac 用の表には 1.2.3.4、1.2.3.4 が入ります"},
    {"; old subnet", "not an address, and the list has no comments; the Mac table gets 1.2.3.4",
     "IP アドレスではありません（リストにコメントは書けません）。Mac 用の表には 1.2.3.4 が入ります"},
    {"192,168,2,255",
     "not an address; the Mac table gets 192.2.3.4; ip.lst, a comma-separated list, reads each comma as a new entry",
     "IP アドレスとして解釈できません。Mac 用の表には 192.2.3.4 が入ります。カンマ区切りの ip.lst では別々のエントリになります"},
    {"172.16.4.255, 172.16.5.255",
     "two addresses on one line; longer than 15 bytes, split into 2 entries; the Mac table gets 172.16.4.255 and "
     "2.16.5.255; ip.lst, a comma-separated list, reads each comma as a new entry",
     "1 行に 2 つ以上のアドレスがあります。15 バイトを超えるため、2 個のエントリに分割しました。Mac 用の表には "
     "172.16.4.255、2.16.5.255 が入ります。カンマ区切りの ip.lst では別々のエントリになります"},
    {"1.1.1.1;2.2.2.2", "two addresses on one line; the Mac table gets 1.1.1.1",
     "1 行に 2 つ以上のアドレスがあります。Mac 用の表には 1.1.1.1 が入ります"},
    {"1.1.1.1 2.2.2.2", "two addresses on one line; the Mac table gets 1.1.1.1",
     "1 行に 2 つ以上のアドレスがあります。Mac 用の表には 1.1.1.1 が入ります"},
    // Ten characters of UTF-8, 30 bytes: the first entry ends inside the sixth.
    {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D\xE3\x81\x8F\xE3\x81\x91\xE3\x81\x93",
     "not an address; longer than 15 bytes, split into 2 entries, one character cut in two; the Mac table gets "
     "1.2.3.4 and 1.2.3.4",
     "IP アドレスとして解釈できません。15 バイトを超えるため、2 個のエントリに分割しました（文字の途中で切れています）。"
     "Mac 用の表には 1.2.3.4、1.2.3.4 が入ります"},
    // Shift_JIS: "#" and seven characters of two bytes put the eighth's second byte in the next entry.
    {"#\x93\x8c\x8b\x9e\x96\x7b\x8e\xd0\x82\xcc\x8a\x4b\x82\xcc\x92\x6e",
     "not an address, and the list has no comments; longer than 15 bytes, split into 2 entries, one character cut "
     "in two; the Mac table gets 1.2.3.4 and 1.2.3.4",
     "IP アドレスではありません（リストにコメントは書けません）。15 バイトを超えるため、2 個のエントリに分割しました"
     "（文字の途中で切れています）。Mac 用の表には 1.2.3.4、1.2.3.4 が入ります"},
    {" 1.2.3.4", "blanks around the address; ip.lst and the registry values keep them",
     "アドレスの前後に空白があります。ip.lst とレジストリの値には空白も入ります"},
    // A full-width digit, as a Japanese input method types it: shown as the list holds it in
    // English, and in the encoding of standard error in Japanese.
    {"10.1.\xEF\xBC\x91" "1.255", "a full-width digit '\xEF\xBC\x91'; the Mac table gets 10.1.3.4",
     "全角の数字「１」があります。Mac 用の表には 10.1.3.4 が入ります"},
    {"\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x92.168.1.255",
     "a full-width digit '\xEF\xBC\x91'; longer than 15 bytes, split into 2 entries; the Mac table gets 1.2.3.4 and "
     "255.2.3.4",
     "全角の数字「１」があります。15 バイトを超えるため、2 個のエントリに分割しました。Mac 用の表には 1.2.3.4、"
     "255.2.3.4 が入ります"},
    {"10.\xEF\xBC\x90.0.255", "a full-width digit '\xEF\xBC\x90'; the Mac table gets 10.2.3.4",
     "全角の数字「０」があります。Mac 用の表には 10.2.3.4 が入ります"},
    // Shift_JIS, as Notepad saves a list on a Japanese Windows: its 2 in the digit 2's place.
    {"10.1.2.\x82\x51\x82\x54\x82\x54", "a full-width digit '\x82\x51'; the Mac table gets 10.1.2.4",
     "全角の数字「２」があります。Mac 用の表には 10.1.2.4 が入ります"},
    // A comment is said to be one, whatever it holds.
    {"# \xEF\xBC\x91\xEF\xBC\x90.0.0.255", "not an address, and the list has no comments; longer than 15 bytes, "
     "split into 2 entries; the Mac table gets 1.2.3.4 and 1.2.3.4",
     "IP アドレスではありません（リストにコメントは書けません）。15 バイトを超えるため、2 個のエントリに分割しました。"
     "Mac 用の表には 1.2.3.4、1.2.3.4 が入ります"},
    // A netmask, any but 255.255.255.255, which is the broadcast address of every network.
    {"255.255.255.0", "looks like a netmask, not a broadcast address", "ブロードキャストアドレスではなくネットマスクのようです"},
    {"255.255.0.0", "looks like a netmask, not a broadcast address", "ブロードキャストアドレスではなくネットマスクのようです"},
    {"255.255.255.252", "looks like a netmask, not a broadcast address", "ブロードキャストアドレスではなくネットマスクのようです"},
    {"255.255.255.254", "looks like a netmask, not a broadcast address", "ブロードキャストアドレスではなくネットマスクのようです"},
    {"255.255.128.0", "looks like a netmask, not a broadcast address", "ブロードキャストアドレスではなくネットマスクのようです"},
    {"128.0.0.0", "looks like a netmask, not a broadcast address", "ブロードキャストアドレスではなくネットマスクのようです"},
};

/// Lines that every file takes as they stand, of which nothing is said: addresses that are no
/// netmask, some of which end in an even number as a netmask does.
const std::vector<std::string> unwarned_lines = {
    "255.255.255.255", "0.0.0.0",     "255.0.255.0", "10.0.0.2",  "192.168.1.254",
    "255.255.254.255", "254.255.0.0", "0.255.255.0", "10.0.0.255", "255.255.255.1",
};

TEST_F(Messages, EachLineIsWarnedAboutForWhatWentWrong) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox shows standard error on its own screen only";
  for (const Warned& warned : warned_lines) {
    SCOPED_TRACE(warned.line);
    const Outcome english = run_on("1.2.3.4\n" + warned.line + "\n", {"LANG=en_US.UTF-8"});
    EXPECT_EQ(english.status, 0);
    EXPECT_EQ(english.err, "vornak: list.txt:2: " + warned.english + line_end());
    const Outcome japanese = run_on("1.2.3.4\n" + warned.line + "\n");
    EXPECT_EQ(japanese.err, "vornak: list.txt:2: " + shift_jis(warned.japanese) + line_end());
  }
  for (const std::string& line : unwarned_lines) {
    SCOPED_TRACE(line);
    // As the list's first line, its last and one in the middle, where the runs of usual lines are.
    const Outcome outcome = run_on(line + "\n10.0.0.255\n" + line + "\n10.0.1.255\n" + line, {"LANG=en_US.UTF-8"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(Messages, NetmasksAndFullWidthDigitsAreWarnedAboutWhereverTheyStandAndWrittenAsTheyAre) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox shows standard error on its own screen only";
  // Between runs of usual lines, which the run writes without a look at each, and last without
  // a line end.
  const std::string digit = "\xEF\xBC\x91";
  write("list.txt", "10.0.0.255\r\n10.0.1.255\r\n255.255.255.0\r\n10.0.2.255\r\n10.0.3.255\r\n10.1." + digit +
                        "1.255\r\n10.0.4.255\r\n255.255.0.0");
  const Outcome outcome = run({.args = {"list.txt"}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(outcome.status, 0);
  const std::string netmask = ": looks like a netmask, not a broadcast address" + line_end();
  EXPECT_EQ(outcome.err, "vornak: list.txt:3" + netmask + "vornak: list.txt:6: a full-width digit '" + digit +
                             "'; the Mac table gets 10.1.3.255" + line_end() + "vornak: list.txt:8" + netmask);
  expect_files(files_for({{"10.0.0.255", "0A0000FF"},
                          {"10.0.1.255", "0A0001FF"},
                          {"255.255.255.0", "FFFFFF00"},
                          {"10.0.2.255", "0A0002FF"},
                          {"10.0.3.255", "0A0003FF"},
                          {"10.1." + digit + "1.255", "0A0103FF"},
                          {"10.0.4.255", "0A0004FF"},
                          {"255.255.0.0", "FFFF0000"}}));
}

TEST_F(Messages, FullWidthDigitInEucJpIsNamedWhereEucJpIsShown) {
  if (launched())
    GTEST_SKIP() << "Windows and MS-DOS have no locale in EUC-JP, and read a list as Shift_JIS or UTF-8";
  // A list written on a Linux in EUC-JP: its digit in each encoding standard error takes.
  write("list.txt", "1.2.3.4\n10.1.\xA3\xB9" "1.255\n");
  const Outcome english = run({.args = {"list.txt"}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(english.err, "vornak: list.txt:2: a full-width digit '\xA3\xB9'; the Mac table gets 10.1.3.4\n");
  const std::string japanese = "全角の数字「９」があります。Mac 用の表には 10.1.3.4 が入ります";
  for (const auto& [locale, encoding] : {std::pair{"ja_JP.eucJP", "EUC-JP"}, {"ja_JP.UTF-8", "UTF-8"}, {"ja_JP.SJIS", "CP932"}}) {
    SCOPED_TRACE(locale);
    const Outcome shown = run({.args = {"list.txt"}, .env = {std::string("LANG=") + locale}});
    EXPECT_EQ(shown.err, "vornak: list.txt:2: " + convert(japanese, "UTF-8", encoding) + "\n");
  }
}

TEST_F(Messages, LinesThatAreNoAddressAreWarnedAbout) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox shows standard error on its own screen only";
  const std::string list =
      "1.2.3.4\n"                // 1: an address
      "abc\n"                    // 2: none; the Mac table repeats 1.2.3.4
      "300.1.2.3\n"              // 3: out of range; 300 is 44 in the table
      "\n"                       // 4: empty, an empty entry in every file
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
            lines("vornak: list.txt:2: not an address; the Mac table gets 1.2.3.4\r\n"
                  "vornak: list.txt:3: not an address; the Mac table gets 44.1.2.3\r\n"
                  "vornak: list.txt:4: an empty line; all four files get an empty entry for it\r\n"
                  "vornak: list.txt:5: not an address; longer than 15 bytes, split into 2 entries; the Mac table gets "
                  "192.168.100.255 and 192.168.100.255\r\n"
                  "vornak: list.txt:7: not an address; the Mac table gets 192.168.7.3\r\n"
                  "vornak: list.txt:8: not an address; the Mac table gets 255.2.3.4\r\n"
                  "vornak: list.txt:10: not an address, and the list has no comments; longer than 15 bytes, split into 3 "
                  "entries; the Mac table gets 5.6.7.8, 5.6.7.8 and 5.6.7.8; ip.lst, a comma-separated list, reads each "
                  "comma as a new entry\r\n"));
  const Outcome japanese = run({.args = {"list.txt"}});
  EXPECT_EQ(japanese.err.substr(0, japanese.err.find('\n') + 1),
            "vornak: list.txt:2: " + shift_jis("IP アドレスとして解釈できません。Mac 用の表には 1.2.3.4 が入ります") + line_end());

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
  EXPECT_NE(capped.err.find("vornak: many.txt: 5 more warnings" + line_end()), std::string::npos) << capped.err;
}

/// The language and encoding that a locale setting gives the messages on Linux.
enum class Shown { sjis, utf8, euc_jp, english };

/// Locale settings of the environment, and what each gives on Linux: Japanese where the locale
/// names it and its character type shows it, in that encoding; English for every other, C, POSIX
/// and none among them. None of them needs a locale installed.
const std::vector<std::pair<std::vector<std::string>, Shown>> locale_cases = {
    {{"LANG="}, Shown::english},
    {{"LANG=C"}, Shown::english},
    {{"LANG=POSIX"}, Shown::english},
    {{"LANG=C.UTF-8"}, Shown::english},
    {{"LANG=C.utf8"}, Shown::english},
    {{"LC_ALL=C", "LANG=ja_JP.UTF-8"}, Shown::english},
    {{"LC_ALL=C", "LC_CTYPE=C.UTF-8", "LANG=C.UTF-8"}, Shown::english},
    {{"LANG=ja_JP.SJIS"}, Shown::sjis},
    // glibc's ja_JP is EUC-JP, installed or not.
    {{"LANG=ja_JP"}, Shown::euc_jp},
    {{"LANG=ja_JP.UTF-8"}, Shown::utf8},
    {{"LANG=ja_JP.eucJP"}, Shown::euc_jp},
    {{"LANG=ja_JP.ujis"}, Shown::euc_jp},
    {{"LC_CTYPE=ja_JP.UTF-8", "LANG=ja_JP.SJIS"}, Shown::utf8},
    // The character type is ASCII, which has no Japanese.
    {{"LC_MESSAGES=ja_JP.UTF-8", "LANG=C"}, Shown::english},
    {{"LC_MESSAGES=ja_JP.UTF-8", "LC_CTYPE=C.UTF-8", "LANG=C"}, Shown::utf8},
    {{"LANG=ja_JP.utf"}, Shown::english},
    {{"LANG=ja_JP."}, Shown::english},
    {{"LANG=ja_JP.euc"}, Shown::english},
    {{"LANG=ja_JP.ISO-8859-1"}, Shown::english},
    {{"LANG=jam_JM.UTF-8"}, Shown::english},
    {{"LANG=jv_ID.UTF-8"}, Shown::english},
    {{"LANG=en_US.UTF-8"}, Shown::english},
    {{"LC_MESSAGES=de_DE", "LANG=ja_JP.UTF-8"}, Shown::english},
    {{"LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8@euro"}, Shown::english},
    {{"LC_ALL=ja_JP.UTF-8", "LC_MESSAGES=en_US.UTF-8"}, Shown::utf8},
};

TEST_F(Messages, LocaleChoosesTheLanguageAndTheEncoding) {
  if (launched())
    GTEST_SKIP() << "Wine takes the language from its own settings and DOSBox from the DOS environment: "
                    "FollowTheUsersLanguage covers them";
  for (const auto& [env, shown] : locale_cases) {
    SCOPED_TRACE(env.empty() ? "no locale" : env.back());
    const Outcome outcome = run_on("1.2.3.4\n", env);
    EXPECT_EQ(outcome.status, 0);
    const std::string expected = shown == Shown::english ? "The setup files were written."
                                 : shown == Shown::utf8  ? success
                                 : shown == Shown::euc_jp ? convert(success, "UTF-8", "EUC-JP")
                                                          : shift_jis(success);
    EXPECT_EQ(outcome.out, banner() + expected + line_end());
  }
}

TEST_F(Messages, InstalledCharacterTypeGivesTheCodesetItsNameLeavesOut) {
  if (launched())
    GTEST_SKIP() << "Wine and DOSBox take no codeset from the host's locales";
  // A locale named without its codeset, whose characters are UTF-8, in a folder of its own: the
  // C library says what it is, and where it has no such locale the run is in its C locale.
  std::filesystem::create_directory(dir / "locales");
  std::filesystem::create_directory(dir / "none");
  const Outcome made = run_program("localedef", {.args = {"-i", "en_US", "-f", "UTF-8", (dir / "locales" / "en_US").string()}});
  if (!std::filesystem::exists(dir / "locales" / "en_US" / "LC_CTYPE"))
    GTEST_SKIP() << "localedef cannot make en_US in UTF-8: " << made.err;
  const std::vector<std::string> settings = {"LC_MESSAGES=ja_JP.UTF-8", "LC_CTYPE=en_US"};
  std::vector<std::string> installed = settings;
  installed.push_back("LOCPATH=" + (dir / "locales").string());
  std::vector<std::string> missing = settings;
  missing.push_back("LOCPATH=" + (dir / "none").string());
  write("list.txt", "1.2.3.4\n");
  const Outcome japanese = run({.args = {"list.txt"}, .env = installed});
  EXPECT_EQ(japanese.out, banner() + success + line_end());
  const Outcome english = run({.args = {"list.txt"}, .env = missing});
  EXPECT_EQ(english.out, banner() + "The setup files were written." + line_end());
}

TEST_F(Messages, AnyHostLocaleLetsALaunchedRunWriteItsFiles) {
  if (!launched())
    GTEST_SKIP() << "LocaleChoosesTheLanguageAndTheEncoding runs these settings on Linux, with their messages";
  for (const auto& [env, shown] : locale_cases) {
    SCOPED_TRACE(env.empty() ? "no locale" : env.back());
    const Outcome outcome = run_on("1.2.3.4\n", env);
    EXPECT_EQ(outcome.status, 0);
  }
}

}  // namespace
}  // namespace vornak_test
