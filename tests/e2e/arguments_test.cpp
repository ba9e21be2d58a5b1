// What the command line asks: options, the list named in every way a user may name it.

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Arguments : public ToolTest {};

TEST_F(Arguments, NoArgumentTouchesNoFileAndPointsToTheHelp) {
  const Outcome outcome = run({});
  EXPECT_EQ(outcome.status, 1);
  // The two lines the tool has always said, where they always were; the pointer on the other stream.
  EXPECT_EQ(outcome.out, said("入力するファイル名を指定して下さい") + "usage: vornak inputfilename" + line_end());
  if (!on_dos()) {
    EXPECT_EQ(outcome.err, shift_jis("使い方は 'vornak --help' で表示できます") + line_end());
  }
  expect_no_outputs();
}

TEST_F(Arguments, UnknownOptionIsRefusedAndTouchesNoFile) {
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--frobnicate"}, {"-x"}, {"-x", "list.txt"}, {"--frobnicate=list.txt"}, {"-hx"}}) {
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

TEST_F(Arguments, OptionsStandAnywhereBeforeDashDashSpelledAsGnuToolsTakeThem) {
  /// What a command line makes the run do.
  enum class Does { write_here, write_into_out, check, help, refuse };
  struct Case {
    std::vector<std::string> args;
    Does does;
    int status = 0;
    std::string err = {};  ///< standard error, in English
  };
  const std::string end = line_end();
  const auto refused = [&](const std::string& line) {
    return "vornak: " + line + end + "Try 'vornak --help' for more information." + end;
  };
  const std::vector<Case> cases = {
      // The list before an option, or between two.
      {.args = {"list.txt", "--check"}, .does = Does::check},
      {.args = {"list.txt", "-C", "OUT"}, .does = Does::write_into_out},
      {.args = {"--check", "list.txt", "-C", "OUT"}, .does = Does::check},
      // A long option by any beginning that is its alone, its value behind "=" or next.
      {.args = {"--che", "list.txt"}, .does = Does::check},
      {.args = {"--dir=OUT", "list.txt"}, .does = Does::write_into_out},
      {.args = {"list.txt", "--d", "OUT"}, .does = Does::write_into_out},
      {.args = {"list.txt", "--he"}, .does = Does::help},
      // The last -C counts, and the others are never changed to.
      {.args = {"-C", "nowhere", "list.txt", "-C", "OUT"}, .does = Does::write_into_out},
      {.args = {"-COUT", "list.txt", "--directory=."}, .does = Does::write_here},
      // Behind "--" nothing is an option: the list, or an argument ignored.
      {.args = {"--", "--check"}, .does = Does::write_here},
      {.args = {"list.txt", "--", "--check", "-C"},
       .does = Does::write_here,
       .err = "vornak: --check: an extra argument; ignored" + end + "vornak: -C: an extra argument; ignored" + end},
      // Refused wherever they stand, as getopt_long refuses them; a check's refusal is a failed check.
      {.args = {"--=x", "list.txt"},
       .does = Does::refuse,
       .status = 1,
       .err = refused("option '--=x' is ambiguous; possibilities: '--check' '--directory' '--help' '--quiet' '--version'")},
      {.args = {"--check", "--=", "list.txt"},
       .does = Does::refuse,
       .status = 2,
       .err = refused("option '--=' is ambiguous; possibilities: '--check' '--directory' '--help' '--quiet' '--version'")},
      {.args = {"list.txt", "--check=x"}, .does = Does::refuse, .status = 2, .err = refused("option '--check' doesn't allow an argument")},
      {.args = {"--q=yes", "list.txt"}, .does = Does::refuse, .status = 1, .err = refused("option '--quiet' doesn't allow an argument")},
      {.args = {"list.txt", "-C"}, .does = Does::refuse, .status = 1, .err = refused("option '-C' requires an argument")},
      {.args = {"list.txt", "--directory"}, .does = Does::refuse, .status = 1, .err = refused("option '--directory' requires an argument")},
      {.args = {"list.txt", "--dir"}, .does = Does::refuse, .status = 1, .err = refused("option '--directory' requires an argument")},
      {.args = {"--check", "list.txt", "-C"}, .does = Does::refuse, .status = 2, .err = refused("option '-C' requires an argument")},
      {.args = {"list.txt", "-x"}, .does = Does::refuse, .status = 1, .err = refused("unrecognized option '-x'")},
      // The first option that answers or is refused decides.
      {.args = {"--frobnicate", "--help"}, .does = Does::refuse, .status = 1, .err = refused("unrecognized option '--frobnicate'")},
      {.args = {"--help", "--frobnicate"}, .does = Does::help},
  };
  const std::string list = "1.2.3.4\n";
  const Files files = files_for({{"1.2.3.4", "01020304"}});
  write("list.txt", list);
  write("--check", list);
  std::filesystem::create_directory(dir / "OUT");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    for (const auto& name : outputs) {
      std::filesystem::remove(path_of(name));
      std::filesystem::remove(path_of("OUT/" + name));
    }
    const Outcome outcome = run({.args = c.args, .env = {"LANG=en_US.UTF-8", "VORNAK_DOS_SETUP=set LANG=EN"}});
    EXPECT_EQ(outcome.status, c.status);
    if (!on_dos()) {
      EXPECT_EQ(outcome.err, c.err);
    }
    const std::string written = banner() + "The setup files were written." + end;
    switch (c.does) {
      case Does::write_here:
        EXPECT_EQ(outcome.out, written);
        expect_files(files);
        break;
      case Does::write_into_out:
        EXPECT_EQ(outcome.out, written);
        EXPECT_EQ(read("OUT/ipmsg32.reg"), files.win32);
        EXPECT_EQ(read("OUT/ip.lst"), files.javax);
        break;
      case Does::check:
        EXPECT_TRUE(outcome.out.starts_with("Entries 1, warnings 0; bytes: ")) << outcome.out;
        break;
      case Does::help:
        EXPECT_EQ(outcome.out.substr(0, banner().size()), banner());
        EXPECT_NE(outcome.out.find(end + "usage: vornak [-q] [--check] [-C DIR] [--] LIST" + end), std::string::npos)
            << outcome.out;
        break;
      case Does::refuse:
        EXPECT_EQ(outcome.out, "");
        break;
    }
    if (c.does != Does::write_here)
      expect_no_outputs();
    if (c.does != Does::write_into_out) {
      EXPECT_EQ(strays({}, "OUT"), std::vector<std::string>{});
    }
  }
}

TEST_F(Arguments, QuietRunSaysOnlyWhatFailsAndThatOnStandardError) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err = {};     ///< standard error in English, where no system's reason stands in it
    std::string failed = {};  ///< else the file that the reason names, on the line before the result
    std::string result = {};  ///< and the result line, last
    std::vector<Row> written = {};  ///< the entries of the four files written, if any
  };
  const std::string end = line_end();
  const std::string comment = "vornak: typo.txt:2: not an address, and the list has no comments; the Mac table gets 10.0.0.255" + end;
  const std::vector<Row> clean = {{"10.0.0.255", "0A0000FF"}};
  const std::vector<Row> typo = {{"10.0.0.255", "0A0000FF"}, {"# HQ", "0A0000FF"}};
  const std::vector<Case> cases = {
      {.name = "a run that writes the files", .args = {"-q", "list.txt"}, .status = 0, .written = clean},
      {.name = "warnings said as ever", .args = {"typo.txt", "--quiet"}, .status = 0, .err = comment, .written = typo},
      {.name = "a check, its warnings said", .args = {"--check", "-q", "typo.txt"}, .status = 1, .err = comment},
      {.name = "a list that cannot be opened", .args = {"--qu", "missing.txt"}, .status = 1,
       .failed = "missing.txt", .result = "Cannot open the address list."},
      {.name = "a check that fails", .args = {"-q", "--check", "missing.txt"}, .status = 2,
       .failed = "missing.txt", .result = "Cannot open the address list."},
      {.name = "an output that cannot be opened", .args = {"list.txt", "-q"}, .status = 1,
       .failed = "ip_bcast", .result = "Cannot open the output file for Mac."},
      {.name = "no list", .args = {"-q"}, .status = 1,
       .err = "Please name the address list." + end + "usage: vornak inputfilename" + end + "Try 'vornak --help' for more information." + end},
  };
  write("list.txt", "10.0.0.255\r\n");
  write("typo.txt", "10.0.0.255\r\n# HQ\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& name : outputs)
      std::filesystem::remove_all(path_of(name));
    if (c.failed == "ip_bcast")
      std::filesystem::create_directory(dir / "ip_bcast");
    const Outcome outcome = run({.args = c.args, .env = {"LANG=en_US.UTF-8", "VORNAK_DOS_SETUP=set LANG=EN"}});
    EXPECT_EQ(outcome.status, c.status);
    // No banner, and no result unless it is a failure's.
    EXPECT_EQ(outcome.out, "");
    if (on_dos()) {
      // DOSBox keeps standard error on its own screen.
    } else if (c.failed.empty()) {
      EXPECT_EQ(outcome.err, c.err);
    } else {
      EXPECT_TRUE(outcome.err.starts_with("vornak: " + c.failed + ": ")) << outcome.err;
      EXPECT_TRUE(outcome.err.ends_with(end + c.result + end)) << outcome.err;
      EXPECT_EQ(outcome.err.find(end), outcome.err.size() - c.result.size() - 2 * end.size()) << outcome.err;
    }
    if (!c.written.empty()) {
      expect_files(files_for(c.written));
    } else if (c.failed != "ip_bcast") {
      expect_no_outputs();
    }
  }
  // The result in the language and the encoding of standard error; what is asked for is answered.
  std::filesystem::remove_all(path_of("ip_bcast"));
  const Outcome japanese = run({.args = {"-q", "missing.txt"}});
  EXPECT_EQ(japanese.status, 1);
  EXPECT_EQ(japanese.out, "");
  if (!on_dos()) {
    EXPECT_TRUE(japanese.err.ends_with(end + shift_jis("入力ファイルをオープンできません") + end)) << japanese.err;
  }
  const Outcome help = run({.args = {"-q", "--help"}});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, banner().size()), banner());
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
  // Behind "--" an argument that looks like an option is none.
  const Outcome outcome = run({.args = {"list.txt", "more.txt", "--", "-x"}, .env = {"LANG=en_US.UTF-8"}});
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
  const std::string usage_line = "usage: vornak [-q] [--check] [-C DIR] [--] LIST" + line_end();
  const std::vector<Case> cases = {{{"--help"}, usage_line.c_str()},
                                   {{"-h", "list.txt"}, usage_line.c_str()},
                                   {{"list.txt", "--help"}, usage_line.c_str()},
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
  EXPECT_NE(outcome.out.find("usage: vornak [-q] [--check] [-C DIR] [--] LIST" + line_end()), std::string::npos) << outcome.out;
  expect_no_outputs();
}

TEST_F(Arguments, AfterTheFirstAreIgnored) {
  write("list.txt", "1.2.3.4\n");
  const Outcome outcome = run({.args = {"list.txt", "missing.txt", "--", "-x"}});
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
