// A power loss, as file systems test themselves for one: the run's outputs on a loop-mounted ext4
// image, which is shut down without its journal flushed, as the power going off would leave it,
// then mounted again. Whenever the power goes, each output holds its old bytes or its new ones,
// whole; once the run has said that it wrote the files, every output holds the new ones.

#include <fcntl.h>
#include <linux/types.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

#ifndef EXT4_IOC_SHUTDOWN
#define EXT4_IOC_SHUTDOWN _IOR('X', 125, __u32)
#endif
#ifndef EXT4_GOING_FLAGS_NOLOGFLUSH
#define EXT4_GOING_FLAGS_NOLOGFLUSH 0x2
#endif

namespace vornak_test {
namespace {

/// Runs `command` through the shell, its output kept out of the test's; true when it succeeded.
bool shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

/// The path quoted for the shell.
std::string quoted(const std::filesystem::path& path) {
  return "'" + path.string() + "'";
}

class PowerLoss : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    if (on_windows() || on_dos())
      GTEST_SKIP() << "the image is an ext4 file system that Linux mounts";
    if (geteuid() != 0)
      GTEST_SKIP() << "mounting a file system image needs root";
    if (access("/dev/loop-control", F_OK) != 0)
      GTEST_SKIP() << "no loop device here";
    if (!shell("command -v mkfs.ext4"))
      GTEST_SKIP() << "mkfs.ext4 (e2fsprogs) is not installed";
    pristine_ = dir / "pristine.img";
    image_ = dir / "disk.img";
    mount_point_ = dir / "mnt";
    std::filesystem::create_directory(mount_point_);
    if (!shell("truncate -s 32M " + quoted(pristine_) + " && mkfs.ext4 -q -F " + quoted(pristine_)))
      GTEST_SKIP() << "mkfs.ext4 could not make an image";
    if (!shell("mount -o loop,data=ordered " + quoted(pristine_) + " " + quoted(mount_point_)))
      GTEST_SKIP() << "the image cannot be mounted here (no loop device for this container?)";
    mounted_ = true;
    unmount();
  }

  void TearDown() override {
    unmount();
    ToolTest::TearDown();
  }

  /// Makes the pristine image anew with `files` on its disk.
  /// A second name for ip.lst where `linked`, which has the run write it in place.
  void prepare(const std::vector<std::pair<std::string, std::string>>& files, bool linked = false) {
    ASSERT_TRUE(shell("mkfs.ext4 -q -F " + quoted(pristine_)));
    ASSERT_TRUE(shell("mount -o loop,data=ordered " + quoted(pristine_) + " " + quoted(mount_point_)));
    mounted_ = true;
    for (const auto& [name, bytes] : files)
      write("mnt/" + name, bytes);
    if (linked)
      std::filesystem::create_hard_link(mount_point_ / "ip.lst", mount_point_ / "ip.lst.link");
    ASSERT_TRUE(shell("sync -f " + quoted(mount_point_ / ".")));
    unmount();
  }

  /// Mounts a copy of the pristine image.
  void mount_copy() {
    ASSERT_TRUE(shell("cp --sparse=always " + quoted(pristine_) + " " + quoted(image_)));
    mount_again();
  }

  /// Mounts the image again, as after the power came back.
  void mount_again() {
    ASSERT_TRUE(shell("mount -o loop,data=ordered " + quoted(image_) + " " + quoted(mount_point_)));
    mounted_ = true;
  }

  /// Commits the journal, as ext4's timer or any other program's fsync would, then cuts the power.
  void cut_power() {
    const std::string other = (mount_point_ / "other").string();
    const int fd = open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ASSERT_EQ(fsync(fd), 0);
    close(fd);
    const int folder = open(mount_point_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    __u32 flags = EXT4_GOING_FLAGS_NOLOGFLUSH;
    const int shut = ioctl(folder, EXT4_IOC_SHUTDOWN, &flags);
    close(folder);
    ASSERT_EQ(shut, 0) << "the kernel cannot shut this file system down";
  }

  /// Unmounts the image, if it is mounted.
  void unmount() {
    if (mounted_) {
      EXPECT_TRUE(shell("umount " + quoted(mount_point_)));
    }
    mounted_ = false;
  }

  /// Runs the tool on the image, the list beside it.
  Launch on_image(std::vector<std::string> env = {}) {
    return {.args = {"../list.txt"}, .env = std::move(env), .subfolder = "mnt"};
  }

  std::filesystem::path pristine_;
  std::filesystem::path image_;
  std::filesystem::path mount_point_;
  bool mounted_ = false;
};

/// The four outputs, each "old NAME".
std::vector<std::pair<std::string, std::string>> old_outputs() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : outputs)
    files.emplace_back(name, "old " + name);
  return files;
}

/// The bytes of each output in `files`, in the order of `outputs`.
std::vector<std::string> in_order(const Files& files) {
  return {files.win32, files.win16, files.mac, files.javax};
}

TEST_F(PowerLoss, AfterTheRunSaysItWroteTheFilesEveryOutputIsNew) {
  struct Case {
    unsigned entries;
    bool old_files;
    bool linked = false;  ///< ip.lst has a second name, and is written in place
  };
  for (const Case& one : {Case{10, true}, Case{10, false}, Case{65534, true}, Case{65534, true, true}}) {
    SCOPED_TRACE(std::to_string(one.entries) + " entries" + (one.old_files ? ", over old files" : ", where no file was") +
                 (one.linked ? ", ip.lst written in place" : ""));
    write("list.txt", numbered_list("10.0", one.entries));
    prepare(one.old_files ? old_outputs() : std::vector<std::pair<std::string, std::string>>{}, one.linked);
    mount_copy();
    const Outcome outcome = run(on_image());
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    cut_power();
    unmount();
    mount_again();
    const std::vector<std::string> fresh = in_order(files_for(numbered_rows("10.0", one.entries)));
    for (std::size_t at = 0; at < outputs.size(); ++at)
      EXPECT_TRUE(read("mnt/" + outputs[at]) == fresh[at]) << outputs[at] << " is not the new file: " << read("mnt/" + outputs[at]).size() << " bytes";
    unmount();
  }
}

TEST_F(PowerLoss, AtAnyCallOfTheRunEachOutputIsOldOrNew) {
  struct Case {
    const char* what;
    bool old_files;
    const char* lacks;  ///< VORNAK_LACKS: the ways of the file system the run must do without
  };
  write("list.txt", numbered_list("10.0", 10));
  const std::vector<std::string> fresh = in_order(files_for(numbered_rows("10.0", 10)));
  for (const Case& one : {Case{"names exchanged, over old files", true, ""}, Case{"links, over old files", true, "exchange"},
                          Case{"where no file was", false, ""}}) {
    prepare(one.old_files ? old_outputs() : std::vector<std::pair<std::string, std::string>>{});
    unsigned stopped = 0;
    for (unsigned call = 1;; ++call) {
      ASSERT_LT(call, 2000U) << "the seam never ran out of calls";
      SCOPED_TRACE(std::string(one.what) + ", power lost before call " + std::to_string(call));
      mount_copy();
      const Started started = start(on_image({"VORNAK_STOP_CALL=" + std::to_string(call), std::string("VORNAK_LACKS=") + one.lacks}));
      // Stopped before the call, or ended: the seam ran out of calls first.
      siginfo_t info{};
      ASSERT_EQ(waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WSTOPPED | WNOWAIT), 0);
      const bool ended = info.si_code == CLD_EXITED || info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
      if (!ended) {
        ++stopped;
        cut_power();
        kill(started.pid, SIGKILL);
      }
      const Outcome outcome = wait(started);
      unmount();
      mount_again();
      for (std::size_t at = 0; at < outputs.size(); ++at) {
        const std::string name = "mnt/" + outputs[at];
        if (!one.old_files && !exists(name))
          continue;
        const std::string now = read(name);
        EXPECT_TRUE(now == (one.old_files ? "old " + outputs[at] : fresh[at]) || now == fresh[at])
            << outputs[at] << " holds " << now.size() << " bytes: " << now.substr(0, 40);
      }
      unmount();
      if (ended) {
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        break;
      }
      if (HasFailure())
        return;
    }
    EXPECT_GT(stopped, 10U);
  }
}

}  // namespace
}  // namespace vornak_test
