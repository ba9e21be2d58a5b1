// A run stopped by the user: it ends as the signal asks and keeps every old file.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Signals : public ToolTest {
 protected:
  /// Starts a run on a FIFO that the case holds open for writing, and waits until the run has
  /// taken the lines written so far and waits for more; the FIFO's descriptor is in `fifo`.
  Started start_waiting(int& fifo) {
    std::filesystem::remove(dir / "list.fifo");
    // The case itself holds the list open for writing before the run starts: Wine reads a FIFO
    // that has no writer yet as an empty list, so a writer started beside the run could lose the
    // race and leave a finished run to be signalled. Some lines, then the run waits for more.
    fifo = held_fifo("list.fifo", "1.2.3.4\n5.6.7.8\n");
    EXPECT_GE(fifo, 0);
    const Started started = start({.args = {"list.fifo"}});
    // The banner comes after the handlers are in place; a signal before them would prove nothing.
    // Then the run takes both lines and waits for more: on Linux /proc shows it sleep in its
    // read; under Wine, whose wait for a FIFO shows nothing outside, the lines being gone is all
    // that can be seen.
    const bool waiting =
        holds_at_least(started.out_path, banner().size()) && wait_until([&] {
          return !still_running(started) || (unread(fifo) == 0 && (launched() || sleeps_in_call(started, SYS_read)));
        }) && still_running(started);
    EXPECT_TRUE(waiting) << unread(fifo) << " bytes unread";
    return started;
  }

  /// The bytes written to the FIFO that the run has not read yet.
  static int unread(int fifo) {
    int count = -1;
    return ioctl(fifo, FIONREAD, &count) == 0 ? count : -1;
  }
};

TEST_F(Signals, WhileTheListArrivesKeepEveryOldFile) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox takes no Ctrl-Break from outside";
  // Wine turns SIGINT alone into the console's Ctrl-C event; the other signals end it at once.
  const std::vector<int> signals = on_windows() ? std::vector<int>{SIGINT} : std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (const int signal : signals) {
    SCOPED_TRACE(signal);
    write_old_outputs();
    int fifo = -1;
    const Started started = start_waiting(fifo);
    if (HasFailure()) {
      close(fifo);
      kill(started.pid, SIGKILL);
      wait(started);
      return;
    }
    kill(started.pid, signal);
    // On Linux the read ends at the signal: the writer stays, so that only the signal can end
    // the run. Wine goes on waiting for the FIFO, and when its Ctrl-C handler has run cannot be
    // seen from outside; the run notices the request between two entries, so the case gives it
    // one more line whenever it has taken the last, until it ends.
    const bool ended = wait_until([&] {
      if (!still_running(started))
        return true;
      const std::string more = "1.2.3.4\n";
      if (on_windows() && unread(fifo) == 0) {
        EXPECT_EQ(::write(fifo, more.data(), more.size()), static_cast<ssize_t>(more.size()));
      }
      return false;
    });
    EXPECT_TRUE(ended) << "still running after the signal";
    if (!ended)
      kill(started.pid, SIGKILL);
    close(fifo);
    const Outcome outcome = wait(started);
    // On Linux the run dies by the signal once it has cleaned up, as shells expect.
    EXPECT_EQ(outcome.signal, on_windows() ? 0 : signal);
    EXPECT_EQ(outcome.status, on_windows() ? 1 : -1);
    EXPECT_EQ(outcome.out, said("中断しました（設定ファイルは変更していません）"));
    expect_old_outputs({"list.fifo"});
  }
}

TEST_F(Signals, WhileTheRunWaitsForTheListsWriterKeepEveryOldFile) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox takes no Ctrl-Break from outside, and MS-DOS has no FIFOs";
  // Nobody has opened the list for writing: the run waits for a writer, and a Ctrl-C ends that
  // wait as it would a read.
  ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0600), 0);
  write_old_outputs();
  const Started started = start({.args = {"list.fifo"}});
  ASSERT_TRUE(holds_at_least(started.out_path, banner().size()));
  EXPECT_FALSE(ends_within(started, std::chrono::seconds(2))) << "the run did not wait for a writer";
  kill(started.pid, SIGINT);
  const bool ended = ends_within(started);
  EXPECT_TRUE(ended) << "still waiting after the signal";
  if (!ended)
    kill(started.pid, SIGKILL);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.signal, on_windows() ? 0 : SIGINT);
  EXPECT_EQ(outcome.status, on_windows() ? 1 : -1);
  EXPECT_EQ(outcome.out, said("中断しました（設定ファイルは変更していません）"));
  expect_old_outputs({"list.fifo"});
}

TEST_F(Signals, WithoutOldFilesNoFileStandsAtAnOutputsNameUntilItIsWhole) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox takes no signal from outside";
  // Killed while the list arrives, or while it waits: a reader of the names finds nothing there,
  // not an empty file.
  int fifo = -1;
  const Started started = start_waiting(fifo);
  for (const auto& name : outputs)
    EXPECT_FALSE(exists(name)) << name << " stands while the run writes";
  kill(started.pid, SIGKILL);
  close(fifo);
  EXPECT_EQ(wait(started).signal, SIGKILL);
  for (const auto& name : outputs)
    EXPECT_FALSE(exists(name)) << name << " stands after the run was killed";
  // Once the list is whole, the names hold the whole new files.
  std::filesystem::remove(dir / "list.fifo");
  write("list.txt", "1.2.3.4\n");
  EXPECT_EQ(run({.args = {"list.txt"}}).status, 0);
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

}  // namespace
}  // namespace vornak_test
