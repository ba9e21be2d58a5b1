// A run stopped by the user: it ends as the signal asks and keeps every old file.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Signals : public ToolTest {};

TEST_F(Signals, WhileTheListArrivesKeepEveryOldFile) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox takes no Ctrl-Break from outside";
  // Wine turns SIGINT alone into the console's Ctrl-C event; the other signals end it at once.
  const std::vector<int> signals = on_windows() ? std::vector<int>{SIGINT} : std::vector<int>{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (const int signal : signals) {
    SCOPED_TRACE(signal);
    write_old_outputs();
    std::filesystem::remove(dir / "list.fifo");
    ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0644), 0);
    // The case itself holds the list open for writing before the run starts: Wine reads a FIFO
    // that has no writer yet as an empty list, so a writer started beside the run could lose the
    // race and leave a finished run to be signalled. Some lines, then the run waits for more.
    const int fifo = open((dir / "list.fifo").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fifo, 0);
    const std::string lines = "1.2.3.4\n5.6.7.8\n";
    ASSERT_EQ(::write(fifo, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    const Started started = start({.args = {"list.fifo"}});
    const auto unread = [&] {
      int count = -1;
      return ioctl(fifo, FIONREAD, &count) == 0 ? count : -1;
    };
    // The banner comes after the handlers are in place; a signal before them would prove nothing.
    // Then the run takes both lines and waits for more: on Linux /proc shows it sleep in its
    // read; under Wine, whose wait for a FIFO shows nothing outside, the lines being gone is all
    // that can be seen.
    const bool waiting =
        holds_at_least(started.out_path, banner().size()) && wait_until([&] {
          return !still_running(started) || (unread() == 0 && (launched() || sleeps_in_call(started, SYS_read)));
        }) && still_running(started);
    if (!waiting)
      close(fifo);
    ASSERT_TRUE(waiting) << unread() << " bytes unread";
    kill(started.pid, signal);
    // On Linux the read ends at the signal: the writer stays, so that only the signal can end
    // the run. Wine goes on waiting for the FIFO, and when its Ctrl-C handler has run cannot be
    // seen from outside; the run notices the request between two entries, so the case gives it
    // one more line whenever it has taken the last, until it ends.
    const bool ended = wait_until([&] {
      if (!still_running(started))
        return true;
      const std::string more = "1.2.3.4\n";
      if (on_windows() && unread() == 0) {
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

}  // namespace
}  // namespace vornak_test
