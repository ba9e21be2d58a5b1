// What the command line asks: options, the list named in every way a user may name it.

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Arguments : public ToolTest {};

TEST_F(Arguments, NoArgumentTouchesNoFile) {
  const Outcome outcome = run({});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力するファイル名を指定して下さい") + "usage: vornak inputfilename" + line_end());
  expect_no_outputs();
}

TEST_F(Arguments, UnknownOptionIsRefusedAndTouchesNoFile) {
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--frobnicate"}, {"-x"}, {"-x", "list.txt"}, {"--frobnicate=list.txt"}}) {
    SCOPED_TRACE(args[0]);
    const Outcome outcome = run({.args = args, .env = {"LANG=en_US.UTF-8", "VORNAK_DOS_SETUP=set LANG=EN"}});
    EXPECT_EQ(outcome.status, 1);
    // As GNU tools refuse one: on standard error alone, with no banner.
    EXPECT_EQ(outcome.out, "");
    if (!on_dos()) {
      EXPECT_EQ(outcome.err, "vornak: unrecognized option '" + args[0] + "'" + line_end() +
                                 "Try 'vornak --help' for more information." + line_end());
    }
    expect_old_outputs();
  }
}

TEST_F(Arguments, ListWhoseNameBeginsWithADashIsReachedByPathOrBehindDashDash) {
  write("-x", "1.2.3.4\n");
  std::vector<std::vector<std::string>> ways = {{"--", "-x"}};
  if (!on_dos())
    ways.push_back({on_windows() ? ".\\-x" : "./-x"});
  for (const auto& args : ways) {
    SCOPED_TRACE(args[0]);
    const Outcome outcome = run({.args = args});
    EXPECT_EQ(outcome.status, 0);
    expect_files(files_for({{"1.2.3.4", "01020304"}}));
  }
}

TEST_F(Arguments, ExtraArgumentsAreWarnedAboutAndIgnored) {
  write("list.txt", "1.2.3.4\n");
  const Outcome outcome = run({.args = {"list.txt", "more.txt", "-x"}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(outcome.status, 0);
  if (!on_dos()) {
    EXPECT_EQ(outcome.err, "vornak: more.txt: an extra argument; ignored" + line_end() +
                               "vornak: -x: an extra argument; ignored" + line_end());
  }
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
  EXPECT_FALSE(exists("more.txt"));
}

TEST_F(Arguments, EmptyNameIsShownAsGnuToolsShowIt) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox keeps standard error on its own screen";
  // Not "vornak: No such file or directory", which names nothing.
  write("list.txt", "1.2.3.4\n");
  const std::vector<std::string> english = {"LANG=en_US.UTF-8"};
  const Outcome list = run({.args = {""}, .env = english});
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, banner() + "Cannot open the address list." + line_end());
  EXPECT_TRUE(list.err.starts_with("vornak: '': ")) << list.err;
  EXPECT_EQ(list.err.find('\n'), list.err.size() - 1) << list.err;
  const Outcome extra = run({.args = {"list.txt", ""}, .env = english});
  EXPECT_EQ(extra.status, 0);
  EXPECT_EQ(extra.err, "vornak: '': an extra argument; ignored" + line_end());
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

TEST_F(Arguments, EveryLineOfTheAnswersFitsSeventyNineColumns) {
  // An 80-column screen, the MS-DOS one among them, wraps a line of 80 mid-word.
  for (const std::string request : {"--help", "--version"}) {
    for (const std::vector<std::string>& env : std::vector<std::vector<std::string>>{
             {"LANG=en_US.UTF-8", "VORNAK_DOS_SETUP=set LANG=EN"}, {}}) {
      SCOPED_TRACE(request + (env.empty() ? " Japanese" : " English"));
      const Outcome outcome = run({.args = {request}, .env = env});
      EXPECT_EQ(outcome.status, 0);
      std::size_t start = 0;
      while (start < outcome.out.size()) {
        std::size_t end = outcome.out.find(line_end(), start);
        if (end == std::string::npos)
          end = outcome.out.size();
        // Shift_JIS: a Japanese character's two bytes take two columns.
        EXPECT_LE(end - start, 79U) << outcome.out.substr(start, end - start);
        start = end + line_end().size();
      }
    }
  }
}

TEST_F(Arguments, OptionsAnswerWithoutWritingAFile) {
  struct Case {
    std::vector<std::string> args;
    const char* says;  ///< a line of what standard output shows after the banner
  };
  const std::string version_line = "vornak " + version() + line_end();
  const std::string usage_line = "usage: vornak inputfilename" + line_end();
  const std::vector<Case> cases = {{{"--help"}, usage_line.c_str()},
                                   {{"-h", "list.txt"}, usage_line.c_str()},
                                   {{"--version"}, version_line.c_str()},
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

TEST_F(Arguments, SlashQuestionMarkAsksForHelpOnWindowsAndDos) {
  if (!on_windows() && !on_dos())
    GTEST_SKIP() << "on Linux /? is a file name like any other";
  const Outcome outcome = run({.args = {"/?"}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out.substr(0, banner().size()), banner());
  EXPECT_NE(outcome.out.find("usage: vornak inputfilename" + line_end()), std::string::npos) << outcome.out;
  expect_no_outputs();
}

TEST_F(Arguments, AfterTheFirstAreIgnored) {
  write("list.txt", "1.2.3.4\n");
  const Outcome outcome = run({.args = {"list.txt", "missing.txt", "-x"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

TEST_F(Arguments, WildcardTakesTheFirstMatchOnWindows) {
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

TEST_F(Arguments, NamesOutsideAsciiAreFilesLikeAnyOther) {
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
  const std::string refused = "入力ファイルが出力先にもなっています";
  EXPECT_EQ(same.out, banner() + (launched() ? shift_jis(refused) : refused) + line_end());
  EXPECT_EQ(read("設定/ip.lst"), "old ip.lst");
  // A name that no narrow code page but Japanese can hold, in a locale that is not Japanese.
  write("リスト.txt", "1.2.3.4\n");
  const Outcome other = run({.args = {"リスト.txt"}, .env = {"LANG=C.UTF-8"}});
  EXPECT_EQ(other.status, 0);
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

}  // namespace
}  // namespace vornak_test
