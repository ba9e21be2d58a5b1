// How a run that fails or is stopped leaves the folder, in the cases that only the host's own
// files can show: links, FIFOs, extended attributes, folders deeper than PATH_MAX.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Replace : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (launched())
      GTEST_SKIP() << "needs the host's links, FIFOs and attributes";
  }
};

TEST_F(Replace, InterruptionAfterAnOutputWrittenInPlaceChangedSaysSo) {
  write_old_outputs();
  // A second name: ip.lst is written in place, and its old bytes go once the first buffer does.
  std::filesystem::create_hard_link(dir / "ip.lst", dir / "other.lst");
  const int fifo = held_fifo("list.fifo", list_of(20000));
  ASSERT_GE(fifo, 0);
  const Started started = start({.args = {"list.fifo"}});
  const bool changed = holds_at_least((dir / "other.lst").string(), 1000);
  kill(started.pid, SIGTERM);
  close(fifo);
  const Outcome outcome = wait(started);
  ASSERT_TRUE(changed);
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_EQ(outcome.out, said("中断しました（直接上書きした設定ファイルは変更されています）"));
  for (std::size_t slot = 0; slot < 3; ++slot)
    EXPECT_EQ(read(outputs[slot]), "old " + outputs[slot]);
}

TEST_F(Replace, DanglingLinkAsAnOutputFailsItsOpen) {
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  std::filesystem::remove(dir / "ipmsg16.reg");
  std::filesystem::create_symlink("missing/ipmsg16.reg", dir / "ipmsg16.reg");
  const Outcome outcome = run({.args = {"list.txt"}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("Win16用出力ファイルをオープンできません"));
  EXPECT_EQ(outcome.err, "vornak: ipmsg16.reg: No such file or directory" + line_end());
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "ipmsg16.reg"));
  EXPECT_EQ(read("ipmsg32.reg"), "old ipmsg32.reg");
  EXPECT_EQ(read("ip.lst"), "old ip.lst");
}

TEST_F(Replace, NewFilesKeepTheOldFilesExtendedAttributes) {
  // A short value; a value, and a list of names, longer than the run's first request for them.
  std::vector<std::pair<std::string, std::string>> many;
  for (int at = 0; at < 30; ++at)
    many.emplace_back("user.vornak.a-name-long-enough-to-fill-the-list." + std::to_string(at), "n");
  const std::vector<std::pair<std::string, std::string>> cases[] = {
      {{"user.vornak", "kept"}},
      {{"user.vornak", std::string(3000, 'v')}},
      many,
  };
  for (const auto& attributes : cases) {
    SCOPED_TRACE(attributes.size());
    // Each case's old files have its attributes alone.
    for (const std::string& name : outputs)
      std::filesystem::remove(dir / name);
    write_old_outputs();
    write("list.txt", "1.2.3.4\n");
    for (const auto& [name, value] : attributes) {
      if (setxattr((dir / "ipmsg32.reg").c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system has no user attributes: " << std::strerror(errno);
    }
    const Outcome outcome = run({.args = {"list.txt"}});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    expect_files(files_for({{"1.2.3.4", "01020304"}}));
    for (const auto& [name, value] : attributes) {
      std::string got(4096, '\0');
      const ssize_t size = getxattr((dir / "ipmsg32.reg").c_str(), name.c_str(), got.data(), got.size());
      ASSERT_GE(size, 0) << name << ": " << std::strerror(errno);
      got.resize(static_cast<std::size_t>(size));
      EXPECT_EQ(got, value) << name;
    }
    EXPECT_EQ(strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}), std::vector<std::string>{});
  }
}

TEST_F(Replace, NewFilesKeepTheOldFilesGroupInAFolderThatGivesItsOwn) {
  // A folder with the set-group-ID bit gives every file made in it the folder's group, whatever
  // the group of the run: an old file of another group must keep its own.
  gid_t other = getegid() + 1;
  if (geteuid() != 0) {
    std::vector<gid_t> groups(static_cast<std::size_t>(getgroups(0, nullptr)) + 1);
    groups.resize(static_cast<std::size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
    other = getegid();
    for (const gid_t group : groups)
      other = group != getegid() ? group : other;
    if (other == getegid())
      GTEST_SKIP() << "the user belongs to no group but the run's own";
  }
  std::filesystem::create_directory(dir / "shared");
  ASSERT_EQ(chown((dir / "shared").c_str(), static_cast<uid_t>(-1), other), 0) << std::strerror(errno);
  ASSERT_EQ(chmod((dir / "shared").c_str(), 02700), 0) << std::strerror(errno);
  write("shared/list.txt", "1.2.3.4\n");
  for (const auto& name : outputs) {
    write("shared/" + name, "old " + name);
    ASSERT_EQ(chown((dir / "shared" / name).c_str(), static_cast<uid_t>(-1), getegid()), 0) << std::strerror(errno);
  }
  const Outcome outcome = run({.args = {"list.txt"}, .subfolder = "shared"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Files files = files_for({{"1.2.3.4", "01020304"}});
  EXPECT_EQ(read("shared/ip.lst"), files.javax);
  for (const auto& name : outputs) {
    struct stat status {};
    ASSERT_EQ(stat((dir / "shared" / name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_gid, getegid()) << name;
  }
  EXPECT_EQ(strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}, "shared"), std::vector<std::string>{});
}

TEST_F(Replace, FolderDeeperThanPathMaxWorks) {
  // Made and read from descriptors, a level at a time: its path is too long for any one call.
  const std::string level(200, 'd');
  int folder = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  std::string climb;
  for (int depth = 0; depth < 25; ++depth) {
    ASSERT_EQ(mkdirat(folder, level.c_str(), 0700), 0);
    const int below = openat(folder, level.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    close(folder);
    ASSERT_GE(below, 0);
    folder = below;
    climb += "cd -P " + level + " && ";
  }
  const auto put = [&](const std::string& name, const std::string& contents) {
    const int file = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    close(file);
  };
  const auto get = [&](const std::string& name) {
    std::string contents;
    const int file = openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
    char chunk[256];
    for (ssize_t got = 0; file >= 0 && (got = ::read(file, chunk, sizeof chunk)) > 0;)
      contents.append(chunk, static_cast<std::size_t>(got));
    if (file >= 0)
      close(file);
    return contents;
  };
  put("list.txt", "1.2.3.4\n");
  put("ip.lst", "old ip.lst");
  const Outcome outcome = run_program("sh", {.args = {"-c", climb + tool_command({"list.txt"})}});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const Files files = files_for({{"1.2.3.4", "01020304"}});
  EXPECT_EQ(get("ipmsg32.reg"), files.win32);
  EXPECT_EQ(get("ip_bcast"), files.mac);
  EXPECT_EQ(get("ip.lst"), files.javax);
  close(folder);
  // GNU rm walks the tree from descriptors; the case's own clean-up would meet too long a path.
  EXPECT_EQ(run_program("rm", {.args = {"-rf", level}}).status, 0);
}

}  // namespace
}  // namespace vornak_test
