// The system's reason for a failure, as the C library gives it in the user's language.

#include <string>

#include "harness.h"

namespace vornak_test {
namespace {

class Reasons : public ToolTest {};

TEST_F(Reasons, SystemsReasonComesInTheUsersLanguage) {
  if (launched())
    GTEST_SKIP() << "the C library's texts are the host's";
  if (!std::filesystem::exists("/usr/share/locale/ja/LC_MESSAGES/libc.mo"))
    GTEST_SKIP() << "the C library's Japanese texts are not installed (Debian's libc-l10n)";
  // A locale of the case's own: the machine need not have generated one.
  const Outcome made = run_program("localedef", {.args = {"-i", "ja_JP", "-f", "UTF-8", (dir / "ja_JP.UTF-8").string()}});
  if (made.status != 0)
    GTEST_SKIP() << "localedef cannot make ja_JP.UTF-8: " << made.err;
  const std::string locale_path = "LOCPATH=" + dir.string();
  struct Case {
    std::vector<std::string> env;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{locale_path, "LANG=ja_JP.UTF-8"}, lines("vornak: nonexist.txt: そのようなファイルやディレクトリはありません\r\n")},
      // The texts' language follows the messages' setting; C has no Japanese.
      {{locale_path, "LANG=ja_JP.UTF-8", "LC_MESSAGES=C"}, lines("vornak: nonexist.txt: No such file or directory\r\n")},
      {{locale_path, "LANG=en_US.UTF-8"}, lines("vornak: nonexist.txt: No such file or directory\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.back());
    const Outcome outcome = run({.args = {"nonexist.txt"}, .env = c.env});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, c.err);
  }
}

}  // namespace
}  // namespace vornak_test
