// vornak.exe under Wine: how its new files take the places of the old ones, and what a run
// leaves where one cannot. The sweep of vornak-faults.exe's calls is in e2e/fault_test.cpp.

#include <string>
#include <vector>

#include "../e2e/harness.h"

namespace vornak_test {
namespace {

class NewFiles : public ToolTest {
 protected:
  /// Runs a Windows program (a console command of Wine's, or a helper) in the case's folder.
  Outcome wine(std::vector<std::string> args) {
    return run_program(VORNAK_WINE, {.args = std::move(args)});
  }

  /// The attribute letters that Windows' attrib shows for `name`, in their columns, without the path.
  std::string attributes(const std::string& name) {
    const std::string shown = wine({"attrib", name}).out;
    // "A  SH        Z:\tmp\...\name": the path starts at its drive letter.
    const auto drive = shown.find(":\\");
    if (drive == std::string::npos || drive == 0)
      return "(attrib showed: " + shown + ")";
    std::string letters = shown.substr(0, drive - 1);
    while (!letters.empty() && letters.back() == ' ')
      letters.pop_back();
    return letters;
  }

  /// Clears the folder but for the list, for the next run.
  void clear_outputs() {
    for (const auto& name : strays({"list.txt"}))
      std::filesystem::remove_all(dir / name);
  }
};

/// The four files of a run on "1.2.3.4".
const Files one_entry = files_for({{"1.2.3.4", "01020304"}});

TEST_F(NewFiles, OutputThatCannotBeReplacedFailsTheRunBeforeAnyNameChanges) {
  enum class Why { held, read_only, dangling };
  struct Case {
    Why why;
    std::size_t slot;
    std::string message;  ///< the run's last line, after the banner
  };
  const std::vector<Case> cases = {
      // A program that holds it without sharing deletion would make the rename of the old file
      // fail: found before the first output is put in place, so none is.
      {Why::held, 2, "Mac 用の出力ファイルに書き込めません"},
      // Windows refuses to open it for writing; Wine opens it for root, and the run must refuse it alike.
      {Why::read_only, 1, "Win16用出力ファイルをオープンできません"},
      // The name is there to make and missing to open, round after round: the open ends.
      {Why::dangling, 3, "Java,X用出力ファイルをオープンできません"},
  };
  write("list.txt", "1.2.3.4\n");
  for (const Case& c : cases) {
    const std::string& name = outputs[c.slot];
    SCOPED_TRACE(name);
    clear_outputs();
    write_old_outputs();
    Started holder;
    if (c.why == Why::held) {
      holder = start_program(VORNAK_WINE, {.args = {VORNAK_LOCK_HOLDER, "--no-share-delete", name}, .stdout_path = "/dev/null"});
      ASSERT_TRUE(wait_until([&] { return exists(name + ".held"); }));
    } else if (c.why == Why::read_only) {
      wine({"attrib", "+r", name});
      ASSERT_NE(attributes(name).find('R'), std::string::npos);
    } else {
      std::filesystem::remove(dir / name);
      std::filesystem::create_symlink("nowhere", dir / name);
    }
    const Outcome outcome = run({.args = {"list.txt"}});
    if (c.why == Why::held) {
      write(name + ".release", "");
      wait(holder);
      std::filesystem::remove(dir / (name + ".held"));
      std::filesystem::remove(dir / (name + ".release"));
    }
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said(c.message));
    // The file and the system's reason, on one line.
    EXPECT_EQ(outcome.err.rfind("vornak: " + name + ": ", 0), 0U) << outcome.err;
    EXPECT_GT(outcome.err.size(), ("vornak: " + name + ": " + line_end()).size()) << outcome.err;
    if (c.why == Why::dangling) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir / name));
      EXPECT_FALSE(exists("nowhere"));
      std::filesystem::remove(dir / name);
      write(name, "old " + name);
    }
    expect_old_outputs();
    std::filesystem::permissions(dir / name, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  }
}

TEST_F(NewFiles, HiddenAndSystemAttributesStayWithTheOutputs) {
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  // Wine's attrib takes one attribute a call.
  wine({"attrib", "+h", "ip.lst"});
  wine({"attrib", "+s", "ip.lst"});
  wine({"attrib", "+h", "ipmsg32.reg"});
  std::vector<std::string> before;
  for (const auto& name : outputs)
    before.push_back(attributes(name));
  ASSERT_NE(before[3].find('H'), std::string::npos) << before[3];
  ASSERT_NE(before[3].find('S'), std::string::npos) << before[3];
  const Outcome outcome = run({.args = {"list.txt"}});
  EXPECT_EQ(outcome.status, 0);
  expect_files(one_entry);
  for (std::size_t slot = 0; slot < outputs.size(); ++slot)
    EXPECT_EQ(attributes(outputs[slot]), before[slot]) << outputs[slot];
  EXPECT_EQ(strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace vornak_test
