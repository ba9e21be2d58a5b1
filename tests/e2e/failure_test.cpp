// Runs that fail: a list that cannot be read, an output that cannot be opened or written, a
// standard output that is gone. Each says what failed and keeps every old file.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Failures : public ToolTest {
 protected:
  /// One failed run whose standard error names a file.
  struct Failed {
    std::string what;
    Outcome outcome;
    std::string place;   ///< "vornak: <file>: "
    std::string reason;  ///< the C library's text on Linux
    std::string shown = {};  ///< the message on standard output, in UTF-8, where the case checks it
  };

  /// Runs the tool into each failure that names a file: a list missing or a folder, an output blocked by a folder, an output cut by the size limit.
  std::vector<Failed> fail_every_way() {
    std::vector<Failed> failed;
    std::filesystem::create_directory(dir / "folder");
    write("list.txt", "1.2.3.4\n");
    failed.push_back({"missing.txt", run({.args = {"missing.txt"}}), "vornak: missing.txt: ", "No such file or directory"});
    failed.push_back({"folder", run({.args = {"folder"}}), "vornak: folder: ", "Is a directory"});
    std::filesystem::create_directory(dir / "ip_bcast");
    failed.push_back({"blocked ip_bcast", run({.args = {"list.txt"}}), "vornak: ip_bcast: ", "Is a directory",
                      "Mac用出力ファイルをオープンできません"});
    std::filesystem::remove(dir / "ip_bcast");
    write("long.txt", list_of(20));
    failed.push_back({"size limit", run({.args = {"long.txt"}, .file_size_limit = 300}), "vornak: ipmsg32.reg: ",
                      "File too large", "Win32 用の出力ファイルに書き込めません"});
    return failed;
  }
};

TEST_F(Failures, NameTheFileAndTheSystemsReason) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox shows standard error on its own screen only";
  for (const Failed& failed : fail_every_way()) {
    SCOPED_TRACE(failed.what);
    EXPECT_EQ(failed.outcome.status, 1);
    EXPECT_EQ(failed.outcome.err.substr(0, failed.place.size()), failed.place) << failed.outcome.err;
    // Standard output stays as it was: only the result line.
    if (!failed.shown.empty()) {
      EXPECT_EQ(failed.outcome.out, said(failed.shown));
    }
  }
}

TEST_F(Failures, ReasonComesBeforeTheResultLine) {
  if (launched())
    GTEST_SKIP() << "Wine's and DOSBox's streams reach a file of the host each its own way";
  // Both streams into one file, as a log or a terminal shows them: the reason, then the result.
  write("list.txt", "1.2.3.4\n");
  std::filesystem::create_directory(dir / "ip_bcast");
  for (const auto& [args, said_lines] : std::vector<std::pair<std::string, std::string>>{
           {"missing.txt", "vornak: missing.txt: No such file or directory\nCannot open the address list.\n"},
           {"list.txt", "vornak: ip_bcast: Is a directory\nCannot open the output file for Mac.\n"}}) {
    SCOPED_TRACE(args);
    const Outcome outcome =
        run_program("sh", {.args = {"-c", tool_command({args}) + " >both.txt 2>&1"}, .env = {"LANG=en_US.UTF-8"}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(read("both.txt"), banner() + said_lines);
  }
}

TEST_F(Failures, GiveTheCLibrarysReasonOnLinux) {
  if (launched())
    GTEST_SKIP() << "Wine words the system's reasons its own way, and DOSBox shows standard error on its own screen only";
  for (const Failed& failed : fail_every_way()) {
    SCOPED_TRACE(failed.what);
    EXPECT_EQ(failed.outcome.err, failed.place + failed.reason + line_end());
  }
  write("list.txt", "1.2.3.4\n");
  std::filesystem::remove(dir / "ip.lst");
  std::filesystem::create_symlink("/dev/full", dir / "ip.lst");
  const Outcome full = run({.args = {"list.txt"}});
  EXPECT_EQ(full.err, "vornak: ip.lst: No space left on device" + line_end());
}

TEST_F(Failures, ListThatCannotBeOpenedTouchesNoFile) {
  std::filesystem::create_directory(dir / "folder");
  for (const char* list : {"missing.txt", "folder"}) {
    SCOPED_TRACE(list);
    const Outcome outcome = run({.args = {list}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("入力ファイルをオープンできません"));
    expect_no_outputs();
  }
}

TEST_F(Failures, BlockedOutputStopsTheRunAndKeepsEveryOldFile) {
  for (std::size_t blocked = 0; blocked < outputs.size(); ++blocked) {
    SCOPED_TRACE(outputs[blocked]);
    for (const auto& name : outputs)
      std::filesystem::remove_all(dir / name);
    write("list.txt", "1.2.3.4\n");
    // The first output before the blocked one is new, the others are old and must stay whole.
    for (std::size_t slot = 1; slot < blocked; ++slot)
      write(outputs[slot], "old " + outputs[slot]);
    std::filesystem::create_directory(dir / outputs[blocked]);
    const Outcome outcome = run({.args = {"list.txt"}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said(slots[blocked] + "用出力ファイルをオープンできません"));
    // The output the run created only to hold it is removed again.
    for (std::size_t slot = 0; slot < outputs.size(); ++slot) {
      if ((slot == 0 && blocked > 0) || slot > blocked) {
        EXPECT_FALSE(exists(outputs[slot])) << outputs[slot];
      } else if (slot < blocked) {
        EXPECT_EQ(read(outputs[slot]), "old " + outputs[slot]);
      }
    }
    EXPECT_EQ(read("list.txt"), "1.2.3.4\n");
  }
}

TEST_F(Failures, WriteFailureNamesTheOutputAndIsNoSuccess) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox does not pass a size limit on; the DOS cases fill a disk instead";
  const std::string list = list_of(2000);
  // The size limit cuts the largest file, the Win32 script, early, midway and near its end.
  for (const long limit : {300L, 5000L, 133000L}) {
    SCOPED_TRACE(limit);
    write("list.txt", list);
    write_old_outputs();
    const Outcome outcome = run({.args = {"list.txt"}, .file_size_limit = limit});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("Win32 用の出力ファイルに書き込めません"));
    expect_old_outputs();
  }
}

TEST_F(Failures, FullDeviceOrUnseekablePipeFailsThatOutput) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS has no links to a device or a FIFO";
  // A full device in place of one output fails that output alone.
  for (std::size_t slot = 0; slot < outputs.size(); ++slot) {
    SCOPED_TRACE(outputs[slot]);
    for (const auto& name : outputs)
      std::filesystem::remove(dir / name);
    symlink("/dev/full", (dir / outputs[slot]).c_str());
    const Outcome outcome = run_on("1.2.3.4\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said(slots[slot] + " 用の出力ファイルに書き込めません"));
  }
  // A pipe that is read takes a table that its buffer holds whole, count and all; one longer than
  // that buffer cannot move back to the count once records have gone: the rewind is checked too.
  // The read end is open before the run starts, so that the run never meets a FIFO without a
  // reader, and is drained meanwhile, so that the run never waits for room in the pipe.
  std::string many;
  for (int entry = 0; entry < 40000; ++entry)
    many += "10." + std::to_string(entry / 256 % 256) + "." + std::to_string(entry % 256) + ".255\n";
  const struct {
    std::string list;
    int status;
    std::string out;
    std::string table;  ///< what the pipe took, where the case checks it
  } cases[] = {
      {.list = "1.2.3.4\n", .status = 0, .out = said("設定ファイルは正常に作成されました"),
       .table = std::string("\x00\x02\xFF\xFF\xFF\xFF\x01\x02\x03\x04", 10)},
      {.list = many, .status = 1, .out = said("Mac 用の出力ファイルに書き込めません"), .table = ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    for (const auto& name : outputs)
      std::filesystem::remove(dir / name);
    ASSERT_EQ(mkfifo((dir / "ip_bcast").c_str(), 0644), 0);
    const int reader = open((dir / "ip_bcast").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::string taken;
    std::atomic<bool> done{false};
    std::thread drain([&] {
      char bytes[4096];
      for (;;) {
        const ssize_t got = ::read(reader, bytes, sizeof bytes);
        if (got > 0) {
          taken.append(bytes, static_cast<std::size_t>(got));
        } else if (done) {
          break;
        } else {
          usleep(1000);
        }
      }
    });
    const Outcome outcome = run_on(c.list);
    done = true;
    drain.join();
    close(reader);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.out);
    if (!c.table.empty()) {
      EXPECT_EQ(taken, c.table);
    }
  }
}

TEST_F(Failures, StandardOutputThatCannotBeWrittenFailsTheRun) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox writes the program's standard output to a file of its own";
  write("list.txt", "1.2.3.4\n");
  const Files files = files_for({{"1.2.3.4", "01020304"}});
  const Outcome full = run({.args = {"list.txt"}, .stdout_path = "/dev/full"});
  EXPECT_EQ(full.status, 1);
  expect_files(files);
}

TEST_F(Failures, StandardOutputThatIsGoneFailsTheRun) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox writes the program's standard output to a file of its own";
  write("list.txt", "1.2.3.4\n");
  const Files files = files_for({{"1.2.3.4", "01020304"}});
  // A pipe that nobody reads: no death by SIGPIPE, but a failed run with its note.
  const Outcome unread = run({.args = {"list.txt"}, .unread_stdout = true});
  EXPECT_EQ(unread.status, 1);
  EXPECT_EQ(unread.err, shift_jis("標準出力に書き込めません") + line_end());
  expect_files(files);
  // Closed, its descriptor must not pass to a setup file: the files hold no banner.
  const Outcome closed = run({.args = {"list.txt"}, .close_stdout = true});
  EXPECT_EQ(closed.status, 1);
  expect_files(files);
  const Outcome no_argument = run({.close_stdout = true});
  EXPECT_EQ(no_argument.status, 1);
}

TEST_F(Failures, ReadErrorIsNoEndOfList) {
  if (launched())
    GTEST_SKIP() << "needs /proc";
  // Reading a process's own memory at offset 0 fails with EIO.
  const Outcome outcome = run({.args = {"/proc/self/mem"}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力ファイルを最後まで読み込めません"));
}

TEST_F(Failures, ReadErrorMidListIsNoEndOfList) {
  if (launched())
    GTEST_SKIP() << "needs a pseudo-terminal";
  // A pseudo-terminal whose other side closes fails the next read with EIO.
  // Not inherited: the run must be the only other holder of the terminal's far side.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  const int held = open(side.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  write_old_outputs();
  const std::string lines = "1.2.3.4\n5.6.7.8\n";
  ASSERT_EQ(::write(terminal, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  const auto unread = [&] {
    int count = -1;
    return ioctl(held, FIONREAD, &count) == 0 ? count : -1;
  };
  // The lines wait at the far side before the run starts: none left there later means the run took them.
  ASSERT_TRUE(wait_until([&] { return unread() == static_cast<int>(lines.size()); })) << unread();
  const Started started = start({.args = {side}});
  // Closed only once the run has taken every line and sleeps in its next read: a read that
  // begins after the close finds the terminal hung up, which reads as an end, not an error.
  EXPECT_TRUE(wait_until([&] { return unread() == 0 && sleeps_in_call(started, SYS_read); }))
      << unread() << " bytes unread";
  close(terminal);
  const Outcome outcome = wait(started);
  close(held);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力ファイルを最後まで読み込めません"));
  expect_old_outputs({});
}

}  // namespace
}  // namespace vornak_test
