// Runs side by side: each waits for the one that holds its files, and none mixes its files with another's.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

/// A lock held on an output by another holder than the run, until release().
struct Held {
  int fd = -1;               ///< this test's own descriptor, on Linux
  Started holder = {};       ///< the holder program, under Wine
  std::filesystem::path path = {};
};

class Locks : public ToolTest {
 protected:
  /// True when a process other than the run can hold a lock on an output here.
  static bool can_hold_locks() {
#ifdef VORNAK_LOCK_HOLDER
    return true;
#else
    return !launched();
#endif
  }

  /// Holds a write lock on the whole of `name`, as a run of the tool does; false when it cannot.
  bool hold_lock(const std::string& name, Held& held) {
    held.path = dir / name;
#ifdef VORNAK_LOCK_HOLDER
    held.holder = start_program(VORNAK_WINE, {.args = {VORNAK_LOCK_HOLDER, name}, .stdout_path = "/dev/null"});
    wait_until([&] { return exists(name + ".held") || !still_running(held.holder); });
    return exists(name + ".held");
#else
    held.fd = open(held.path.c_str(), O_WRONLY | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // A lock of the open file, which the run's fcntl locks meet as they meet each other: the
    // process's own kind would go at the first close of any descriptor of the file, such as the
    // test's own reads of it while the run waits.
    return held.fd >= 0 && fcntl(held.fd, F_OFD_SETLK, &whole) == 0;
#endif
  }

  /// Waits until the run waits for the lock: on Linux until it sleeps in fcntl, under Wine until it says that it waits.
  static bool waits_for_lock(const Started& started) {
    // It says so just before the wait. Wine keeps a wait for a lock inside its server, where
    // nothing outside shows it: under Wine the message is all that can be seen.
    const bool said_so = holds_at_least(started.err_path, 1);
    if (launched())
      return said_so;
    return said_so && wait_until([&] { return !still_running(started) || sleeps_in_call(started, SYS_fcntl); }) &&
           still_running(started);
  }

  /// Lets the lock go, and leaves the folder as it was.
  void release(Held& held) {
    if (held.fd >= 0) {
      close(held.fd);
    } else {
      write(held.path.filename().string() + ".release", "");
      wait(held.holder);
      std::filesystem::remove(held.path.string() + ".held");
      std::filesystem::remove(held.path.string() + ".release");
    }
  }
};

TEST_F(Locks, TwoRunsInOneFolderNeverMixTheirFiles) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  write("a.txt", numbered_list("10.0", 10000));
  write("b.txt", numbered_list("172.16", 9000));
  const Files a = files_for(numbered_rows("10.0", 10000));
  const Files b = files_for(numbered_rows("172.16", 9000));
  // Without the locks, most of 20 tries mixed the two lists here, on Linux and under Wine.
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE(attempt);
    const Started first = start({.args = {"a.txt"}, .stdout_path = (dir / "a.out").string()});
    const Started second = start({.args = {"b.txt"}, .stdout_path = (dir / "b.out").string()});
    EXPECT_EQ(wait(first).status, 0);
    EXPECT_EQ(wait(second).status, 0);
    const bool is_a = read("ip.lst") == a.javax;
    const Files& expected = is_a ? a : b;
    EXPECT_EQ(read("ipmsg32.reg"), expected.win32);
    EXPECT_EQ(read("ipmsg16.reg"), expected.win16);
    EXPECT_EQ(read("ip_bcast"), expected.mac);
    EXPECT_EQ(read("ip.lst"), expected.javax);
    if (HasFailure())
      break;
  }
}

TEST_F(Locks, RunWaitsForTheOneThatHoldsItsFiles) {
  if (!can_hold_locks())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  Held held;
  ASSERT_TRUE(hold_lock("ipmsg16.reg", held));
  const Started started = start({.args = {"list.txt"}});
  EXPECT_TRUE(waits_for_lock(started));
  EXPECT_TRUE(still_running(started));
  for (const auto& name : outputs)
    EXPECT_EQ(read(name), "old " + name) << "touched while waiting";
  release(held);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  // Said once, before the wait, so that the run does not look hung.
  EXPECT_EQ(outcome.err, shift_jis(on_windows() ? "同じフォルダーで実行中の別の vornak が終わるまで待ちます" : "同じディレクトリで実行中の別の vornak が終わるまで待ちます") + line_end());
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

TEST_F(Locks, RunWaitsForTheOneInItsFolderWhereNoOldFileIs) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  // No file stands at the names to be locked: the first run holds the folder's names while its
  // list arrives through a FIFO, and the second waits for it, then writes its own list.
  const int fifo = held_fifo("list.fifo", "1.2.3.4\n");
  ASSERT_GE(fifo, 0);
  const Started first = start({.args = {"list.fifo"}, .stdout_path = (dir / "first.out").string()});
  // The first run holds the names before it reads its list: once the line is taken, they are its.
  ASSERT_TRUE(wait_until([&] {
    int count = -1;
    return !still_running(first) || (ioctl(fifo, FIONREAD, &count) == 0 && count == 0 && (launched() || sleeps_in_call(first, SYS_read)));
  }) && still_running(first));
  write("list.txt", "5.6.7.8\n");
  const Started second = start({.args = {"list.txt"}, .stdout_path = (dir / "second.out").string()});
  const bool said_so = holds_at_least(second.err_path, 1);
  const bool waits = said_so && (launched() || wait_until([&] { return !still_running(second) || sleeps_in_call(second, SYS_flock); }));
  EXPECT_TRUE(waits && still_running(second));
  for (const auto& name : outputs)
    EXPECT_FALSE(exists(name)) << name << " stands while both runs wait";
  close(fifo);
  EXPECT_EQ(wait(first).status, 0);
  const Outcome outcome = wait(second);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, shift_jis(on_windows() ? "同じフォルダーで実行中の別の vornak が終わるまで待ちます" : "同じディレクトリで実行中の別の vornak が終わるまで待ちます") + line_end());
  expect_files(files_for({{"5.6.7.8", "05060708"}}));
}

TEST_F(Locks, OutputReplacedOrRemovedWhileTheRunWaitsIsWrittenAtItsName) {
  if (!can_hold_locks())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  // The lock holds the run between its opens and its first write; the files at the names once
  // it is had are the ones it replaces.
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  Held held;
  ASSERT_TRUE(hold_lock("ipmsg32.reg", held));
  const Started started = start({.args = {"list.txt"}});
  EXPECT_TRUE(waits_for_lock(started));
  write("decoy", "someone else's file");
  std::filesystem::rename(dir / "decoy", dir / "ip.lst");
  std::filesystem::remove(dir / "ipmsg16.reg");
  release(held);
  EXPECT_EQ(wait(started).status, 0);
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
  EXPECT_EQ(strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}), std::vector<std::string>{});
}

TEST_F(Locks, RunsWhoseLinksCrossNeverWaitForEachOther) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS runs one program at a time";
  if (on_windows())
    GTEST_SKIP() << "Wine follows host links to the files it locks";
  // a/ipmsg32.reg and b/ipmsg16.reg are one file, a/ipmsg16.reg and b/ipmsg32.reg another: runs
  // that locked in the order of their slots waited for each other in a circle.
  for (const char* folder : {"a", "b", "shared"})
    std::filesystem::create_directory(dir / folder);
  write("shared/x", "old x");
  write("shared/y", "old y");
  std::filesystem::create_symlink("../shared/x", dir / "a/ipmsg32.reg");
  std::filesystem::create_symlink("../shared/y", dir / "a/ipmsg16.reg");
  std::filesystem::create_symlink("../shared/y", dir / "b/ipmsg32.reg");
  std::filesystem::create_symlink("../shared/x", dir / "b/ipmsg16.reg");
  write("list.txt", numbered_list("10.0", 3000));
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE(attempt);
    const Started first = start({.args = {"../list.txt"}, .stdout_path = (dir / "a.out").string(), .subfolder = "a"});
    const Started second = start({.args = {"../list.txt"}, .stdout_path = (dir / "b.out").string(), .subfolder = "b"});
    const bool hung = !ends_within(first) || !ends_within(second);
    EXPECT_FALSE(hung);
    if (hung) {
      kill(first.pid, SIGKILL);
      kill(second.pid, SIGKILL);
    }
    EXPECT_EQ(wait(first).status, 0);
    EXPECT_EQ(wait(second).status, 0);
    if (HasFailure())
      break;
  }
}

}  // namespace
}  // namespace vornak_test
