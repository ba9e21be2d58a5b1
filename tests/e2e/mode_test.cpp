// The modes, owners and groups of the outputs: kept by their replacements, and no obstacle where
// they let a run write but not read.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Modes : public ToolTest {};

TEST_F(Modes, ReplacedFilesKeepTheirModeOwnerAndGroup) {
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

TEST_F(Modes, OutputsAreOpenedForWritingOnly) {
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

}  // namespace
}  // namespace vornak_test
