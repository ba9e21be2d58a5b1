// What a file is besides its bytes, on Linux: each output's new file takes the old one's place
// with the same access, attributes and flags, and never with more access than the old one gave.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Attributes : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (launched())
      GTEST_SKIP() << "needs the host's attributes, flags and mounts";
  }

  void TearDown() override {
    for (const std::string& folder : fixed_folders)
      set_flags(dir / folder, 0);
    for (const std::string& mount : mounts)
      ::umount2((dir / mount).c_str(), MNT_DETACH);
    ToolTest::TearDown();
  }

  /// Runs the tool on `args` as the user running the test, or as root without CAP_FSETID, whose
  /// writes then clear the set-ID bits as an ordinary user's do; false (with `why`) where root
  /// cannot be made so here.
  bool run_clearing_set_id_bits(const std::vector<std::string>& args, const std::vector<std::string>& env, Outcome& outcome,
                                std::string& why) {
    if (::geteuid() != 0) {
      outcome = run({.args = args, .env = env});
      return true;
    }
    if (run_program("setpriv", {.args = {"--bounding-set=-fsetid", "true"}}).status != 0) {
      why = "root's writes keep the set-ID bits, and setpriv cannot take CAP_FSETID from a run here";
      return false;
    }
    std::vector<std::string> command = {"--bounding-set=-fsetid", binary_path()};
    command.insert(command.end(), args.begin(), args.end());
    outcome = run_program("setpriv", {.args = command, .env = env});
    return true;
  }

  /// Sets the inode flags of `path`; false when the file system or the run's rights refuse them.
  static bool set_flags(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return false;
    const bool set = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return set;
  }

  /// The inode flags of `path`, -1 where it has none to tell.
  static int flags_of(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = -1;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
      flags = -1;
    if (fd >= 0)
      ::close(fd);
    return flags;
  }

  /// The value of the attribute `name` of `path`, or "(none)".
  static std::string attribute(const std::filesystem::path& path, const char* name) {
    std::string value(65536, '\0');
    const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
    return size < 0 ? "(none)" : value.substr(0, static_cast<std::size_t>(size));
  }

  /// Folders made append-only or immutable, whose flags go before the case's folder does.
  std::vector<std::string> fixed_folders;
  /// File systems mounted in the case's folder.
  std::vector<std::string> mounts;
};

/// An access control list as the kernel stores it in an attribute: a version, then entries of a
/// tag, permissions and an id, in the order of their tags.
std::string access_list(const std::vector<std::array<std::uint32_t, 3>>& entries) {
  std::string bytes = {2, 0, 0, 0};
  for (const auto& [tag, permissions, id] : entries) {
    const std::uint32_t words[2] = {tag | permissions << 16, id};
    bytes.append(reinterpret_cast<const char*>(words), sizeof words);
  }
  return bytes;
}

TEST_F(Attributes, DefaultAccessListOfTheFolderNeverWidensWhoMayRead) {
  // Read for nobody in every new file of the folder, but the old ip.lst is its owner's alone.
  constexpr std::uint32_t user_obj = 0x01, user = 0x02, group_obj = 0x04, mask = 0x10, other = 0x20, nobody = 65534;
  const std::string inherited = access_list({{user_obj, 6, 0xFFFFFFFF}, {user, 4, nobody}, {group_obj, 4, 0xFFFFFFFF},
                                             {mask, 4, 0xFFFFFFFF}, {other, 0, 0xFFFFFFFF}});
  write_old_outputs();
  for (const std::string& name : outputs)
    std::filesystem::permissions(dir / name, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  write("list.txt", "1.2.3.4\n");
  if (::setxattr(dir.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0) != 0)
    GTEST_SKIP() << "the file system takes no access control lists: " << std::strerror(errno);
  const Outcome outcome = run({.args = {"list.txt"}});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
  for (const std::string& name : outputs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(attribute(dir / name, "system.posix_acl_access"), "(none)");
    EXPECT_EQ(std::filesystem::status(dir / name).permissions(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
}

TEST_F(Attributes, CapabilitiesAndOwnersFlagsOutliveTheWrites) {
  write_old_outputs();
  write("list.txt", list_of(3000));
  // A capability, which the kernel drops at a file's first write, and the flags "nodump" and
  // "noatime", which an owner may set.
  const std::uint32_t capability[5] = {0x02000001, 1U << 13, 0, 0, 0};
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::setxattr((dir / "ip.lst").c_str(), "security.capability", capability, sizeof capability, 0), 0) << std::strerror(errno);
  }
  const int flags = FS_NODUMP_FL | FS_NOATIME_FL;
  if (!set_flags(dir / "ipmsg32.reg", flags_of(dir / "ipmsg32.reg") | flags))
    GTEST_SKIP() << "the file system takes no inode flags";
  const Outcome outcome = run({.args = {"list.txt"}});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(flags_of(dir / "ipmsg32.reg") & flags, flags);
  EXPECT_NE(read("ipmsg32.reg"), "old ipmsg32.reg");
  if (!root)
    GTEST_SKIP() << "only root may give a file capabilities; the flags were kept";
  EXPECT_EQ(attribute(dir / "ip.lst", "security.capability"), std::string(reinterpret_cast<const char*>(capability), sizeof capability));
}

TEST_F(Attributes, SetIdBitsOfAUsersOwnOutputsAreGivenBackAfterTheLastWrite) {
  // The new files' writes clear the bits, where the writer may not keep them: the run gives
  // them back once the last byte is written.
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  namespace fs = std::filesystem;
  const fs::perms rwx = fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec;
  const std::vector<std::pair<std::string, fs::perms>> modes = {{"ip_bcast", rwx | fs::perms::set_uid},
                                                                {"ip.lst", rwx | fs::perms::group_exec | fs::perms::set_gid}};
  for (const auto& [name, mode] : modes) {
    // A group that the user belongs to, which alone lets an owner set the set-group-ID bit.
    ASSERT_EQ(::chown((dir / name).c_str(), static_cast<uid_t>(-1), ::getegid()), 0) << std::strerror(errno);
    fs::permissions(dir / name, mode);
  }
  Outcome outcome;
  std::string why;
  if (!run_clearing_set_id_bits({"list.txt"}, {}, outcome, why))
    GTEST_SKIP() << why;
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
  for (const auto& [name, mode] : modes) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::status(dir / name).permissions(), mode);
  }
}

TEST_F(Attributes, SetIdBitsOfOutputsWrittenInPlaceAreKept) {
  // Hard links, which keep each output where it stands: its writes clear the bits, as they
  // clear those of a new file, and the run gives them back.
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  namespace fs = std::filesystem;
  const fs::perms rwxr_xr_x = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
  const std::vector<std::pair<std::string, fs::perms>> modes = {{"ip_bcast", rwxr_xr_x | fs::perms::set_uid},
                                                                {"ip.lst", rwxr_xr_x | fs::perms::set_gid}};
  std::vector<std::string> names = {"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"};
  for (const auto& [name, mode] : modes) {
    // A group that the user belongs to, which alone lets an owner set the set-group-ID bit.
    ASSERT_EQ(::chown((dir / name).c_str(), static_cast<uid_t>(-1), ::getegid()), 0) << std::strerror(errno);
    fs::permissions(dir / name, mode);
    fs::create_hard_link(dir / name, dir / (name + ".link"));
    names.push_back(name + ".link");
  }
  Outcome outcome;
  std::string why;
  if (!run_clearing_set_id_bits({"list.txt"}, {"LANG=en_US.UTF-8"}, outcome, why))
    GTEST_SKIP() << why;
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const Files fresh = files_for({{"1.2.3.4", "01020304"}});
  expect_files(fresh);
  EXPECT_EQ(read("ip_bcast.link"), fresh.mac);
  for (const auto& [name, mode] : modes) {
    SCOPED_TRACE(name);
    EXPECT_NE(outcome.err.find("vornak: " + name + ": has a second name; written in place"), std::string::npos) << outcome.err;
    EXPECT_EQ(fs::status(dir / name).permissions(), mode);
  }
  EXPECT_EQ(strays(names), std::vector<std::string>{});
}

TEST_F(Attributes, CapabilityOfAnOutputWrittenInPlaceIsKept) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "only root may give a file capabilities";
  write_old_outputs();
  write("list.txt", list_of(3000));
  // setcap lives in sbin, which an ordinary PATH may lack.
  const Outcome set = run_program("sh", {.args = {"-c", "PATH=$PATH:/usr/sbin:/sbin; command -v setcap >/dev/null || exit 127; "
                                                        "setcap cap_net_raw+ep ip.lst"}});
  if (set.status == 127)
    GTEST_SKIP() << "setcap missing (libcap2-bin)";
  if (set.status != 0)
    GTEST_SKIP() << "the file system takes no capabilities: " << set.err;
  const std::string capability = attribute(dir / "ip.lst", "security.capability");
  ASSERT_NE(capability, "(none)");
  std::filesystem::create_hard_link(dir / "ip.lst", dir / "second.lst");
  const Outcome outcome = run({.args = {"list.txt"}, .env = {"LANG=en_US.UTF-8"}});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "vornak: ip.lst: has a second name; written in place" + line_end());
  expect_files(files_for(std::vector<Row>(3000, {"10.0.0.1", "0A000001"})));
  EXPECT_EQ(attribute(dir / "ip.lst", "security.capability"), capability);
}

TEST_F(Attributes, AppendOnlyFolderIsWrittenInPlaceAndKeepsNothingOfTheRun) {
  std::filesystem::create_directory(dir / "kept");
  for (const std::string& name : outputs)
    write("kept/" + name, "old " + name);
  write("list.txt", "1.2.3.4\n");
  if (!set_flags(dir / "kept", FS_APPEND_FL))
    GTEST_SKIP() << "only root may make a folder append-only";
  fixed_folders.push_back("kept");
  const Outcome outcome = run({.args = {"../list.txt"}, .env = {"LANG=en_US.UTF-8"}, .subfolder = "kept"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Files fresh = files_for({{"1.2.3.4", "01020304"}});
  EXPECT_EQ(read("kept/ipmsg32.reg"), fresh.win32);
  EXPECT_EQ(read("kept/ip.lst"), fresh.javax);
  EXPECT_EQ(strays(outputs, "kept"), std::vector<std::string>{});
  EXPECT_NE(outcome.err.find("ip.lst: no new file can be made beside it; written in place"), std::string::npos) << outcome.err;
}

TEST_F(Attributes, LargeAttributeAndAFullDiskKeepTheOldBytes) {
  // A file system that holds values larger than a page, and fills up before the new files do.
  std::filesystem::create_directory(dir / "disk");
  if (::mount("tmpfs", (dir / "disk").c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "a tmpfs of a given size needs the right to mount: " << std::strerror(errno);
  mounts.push_back("disk");
  const std::string large(5000, 'x');
  for (const std::string& name : outputs) {
    write("disk/" + name, "old " + name);
    ASSERT_EQ(::setxattr((dir / "disk" / name).c_str(), "user.large", large.data(), large.size(), 0), 0) << std::strerror(errno);
  }
  write("list.txt", list_of(5000));
  const Outcome outcome = run({.args = {"../list.txt"}, .subfolder = "disk"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("No space left on device"), std::string::npos) << outcome.err;
  for (const std::string& name : outputs) {
    EXPECT_EQ(read("disk/" + name), "old " + name);
    EXPECT_EQ(attribute(dir / "disk" / name, "user.large"), large);
  }
  EXPECT_EQ(strays(outputs, "disk"), std::vector<std::string>{});
}

}  // namespace
}  // namespace vornak_test
