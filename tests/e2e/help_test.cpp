// The help as a person reads it: on an 80-column terminal or console, in either language, a
// line that is wider wraps into the next and the columns of the option list fall apart.

#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Help : public ToolTest {};

/// The lines of `out`, each of which must end in the platform's line end; a stray CR or LF fails the case.
std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find(line_end(), at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "the last line does not end in the platform's line end: " << out.substr(at);
      break;
    }
    lines.push_back(out.substr(at, end - at));
    at = end + line_end().size();
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n\t"), std::string::npos) << "a CR, LF or tab inside the line: " << line;
  }
  return lines;
}

TEST_F(Help, ShowsOneUsageLineAndEveryLineFitsSeventyNineColumns) {
  struct Case {
    const char* language;
    std::vector<std::string> env;
    std::string names_list;  ///< the line that says what LIST is begins so
    std::string slash;       ///< says that /? asks for the help too
    std::string statuses;    ///< says how a check ends
    std::string quiet;       ///< the line of --quiet begins so
  };
  // Japanese goes to a file in Shift_JIS, whose bytes are the columns a terminal gives them:
  // one for ASCII, two for a Japanese character.
  const std::vector<Case> cases = {
      {"English", {"LANG=en_US.UTF-8"}, "  LIST           the address list: a text file", "/? also shows this help",
       "exit status 1 on a warning, 2 on failure", "  -q, --quiet    no banner; "},
      {"Japanese", {}, shift_jis("  LIST           1 行に 1 つの IPv4 ブロードキャストアドレス"),
       shift_jis("/? でもこの説明を表示します"), shift_jis("警告があれば 1、失敗したときは 2 です"),
       shift_jis("  -q, --quiet    バナーを表示しません。")},
  };
  std::vector<std::string> requests = {"--help", "-h"};
  if (on_windows())
    requests.emplace_back("/?");
  for (const Case& c : cases) {
    for (const std::string& request : requests) {
      SCOPED_TRACE(std::string(c.language) + " " + request);
      const Outcome outcome = run({.args = {request}, .env = c.env});
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.out.substr(0, banner().size()), banner());
      const std::vector<std::string> lines = lines_of(outcome.out);
      // One usage line, right below the banner.
      const std::string usage = "usage: vornak [-q] [--check] [-C DIR] [--] LIST";
      EXPECT_TRUE(outcome.out.substr(banner().size()).starts_with(usage + line_end())) << outcome.out;
      EXPECT_EQ(outcome.out.find("usage:"), outcome.out.rfind("usage:")) << outcome.out;
      for (const std::string& line : lines) {
        // An 80-column DOS screen wraps a line of 80 before its line end.
        EXPECT_LE(line.size(), 79U) << line;
      }
      EXPECT_NE(outcome.out.find(line_end() + c.names_list), std::string::npos) << outcome.out;
      EXPECT_NE(outcome.out.find(c.slash), std::string::npos) << outcome.out;
      EXPECT_NE(outcome.out.find(c.statuses), std::string::npos) << outcome.out;
      EXPECT_NE(outcome.out.find(line_end() + c.quiet), std::string::npos) << outcome.out;
      EXPECT_EQ(strays({}), std::vector<std::string>{});
    }
  }
}

TEST_F(Help, NamesTheCurrentFolderInTheSystemsOwnWord) {
  struct Case {
    const char* language;
    std::vector<std::string> env;
    std::string word;               ///< the system's word for a folder: Windows says folder, the others directory
    std::vector<std::string> lines;  ///< each holds `word` where "@" stands
  };
  const std::vector<Case> cases = {
      {"English", {"LANG=en_US.UTF-8"}, on_windows() ? "folder" : "directory",
       {"into the current @ from LIST, replacing files of the same names."}},
      {"Japanese", {}, on_windows() ? "フォルダー" : "ディレクトリ",
       {"カレント@に作成します。同じ名前のファイルは置き換えます。", "                 DIR に作成します。LIST はカレント@からの名前です"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    const Outcome outcome = run({.args = {"--help"}, .env = c.env});
    EXPECT_EQ(outcome.status, 0);
    for (std::string line : c.lines) {
      line.replace(line.find('@'), 1, c.word);
      const std::string shown = std::string(c.language) == "English" ? line : shift_jis(line);
      EXPECT_NE(outcome.out.find(line_end() + shown + line_end()), std::string::npos) << outcome.out;
    }
    // The mark that stands for the word in the tool's texts never shows.
    EXPECT_EQ(outcome.out.find("{folder}"), std::string::npos) << outcome.out;
  }
}

}  // namespace
}  // namespace vornak_test
