// The messages as a person sees them: the tool's standard output is a terminal. On Linux the
// locale picks the encoding; a Windows console takes wide characters, which Wine shows on its
// terminal in the terminal's encoding whatever the console's code page.

#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Console : public ToolTest {
 protected:
  /// What a terminal shows of a run of the tool with `args`, CRs left out (the terminal adds
  /// its own before each LF).
  std::string on_terminal(const std::vector<std::string>& args, const std::string& locale) {
    const Outcome outcome =
        run_program("script", {.args = {"-qec", tool_command(args), "/dev/null"}, .env = {"LANG=" + locale}});
    std::string shown;
    for (const char c : outcome.out) {
      if (c != '\r')
        shown += c;
    }
    return shown;
  }
};

TEST_F(Console, MessagesArriveReadableOnATerminal) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox has no terminal";
  write("list.txt", "1.2.3.4\r\n");
  struct Case {
    std::string locale;
    const char* encoding;  ///< what the terminal shows the Japanese in; nullptr for English
  };
  // A Windows console shows the text whatever its code page: the locale sets that code page
  // and the interface language (English for C), and the terminal stays UTF-8.
  const std::vector<Case> cases = on_windows()
      ? std::vector<Case>{{"C.UTF-8", nullptr}, {"ja_JP.UTF-8", "UTF-8"}}
      : std::vector<Case>{{"C.UTF-8", nullptr}, {"ja_JP.UTF-8", "UTF-8"}, {"ja_JP.SJIS", "CP932"}, {"en_US.UTF-8", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const auto shown_as = [&](const char* japanese, const char* english) {
      return c.encoding ? convert(japanese, "UTF-8", c.encoding) : std::string(english);
    };
    const std::string shown = on_terminal({"list.txt"}, c.locale);
    EXPECT_NE(shown.find(banner_title() + "\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find(shown_as("設定ファイルは正常に作成されました", "The setup files were written.") + "\n"),
              std::string::npos)
        << shown;
    // Standard error shows on the terminal too: the file and the system's reason (Wine's
    // console draws each blank there as a cursor movement).
    const std::string refused = on_terminal({"missing.txt"}, c.locale);
    EXPECT_NE(refused.find(shown_as("入力ファイルをオープンできません", "Cannot open the address list.") + "\n"),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find(on_windows() ? "missing.txt" : "vornak: missing.txt: No such file or directory\n"),
              std::string::npos)
        << refused;
  }
}

}  // namespace
}  // namespace vornak_test
