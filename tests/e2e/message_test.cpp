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

TEST_F(Messages, DosLanguageThatIsNotEnglishKeepsTheMessagesJapanese) {
  if (!on_dos())
    GTEST_SKIP() << "LANG in the DOS environment is the MS-DOS build's own setting";
  write("list.txt", "1.2.3.4\n");
  const Outcome japanese = run({.args = {"list.txt"}, .env = {"VORNAK_DOS_SETUP=set LANG=ja_JP"}});
  EXPECT_EQ(japanese.out, said(success));
}

TEST_F(Messages, LinesThatAreNoAddressAreWarnedAbout) {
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
                                                         : shift_jis(success);
    EXPECT_EQ(outcome.out, banner() + expected + "\r\n");
  }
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
