// Outputs that are links to other files or to devices.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Links : public ToolTest {};

TEST_F(Links, LinkedDeviceAndSpecialOutputs) {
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

TEST_F(Links, NullDeviceMayBeEveryOutputAndStandardOutput) {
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

}  // namespace
}  // namespace vornak_test
