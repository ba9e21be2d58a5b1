// Lists as people write them: saved by a Windows editor, with blanks around an address, two
// addresses on a line, and outputs that a run can only write over where they stand.

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Lists : public ToolTest {};

TEST_F(Lists, ByteOrderMarkIsNoPartOfTheFirstAddress) {
  // As Notepad saves a list in UTF-8.
  write("list.txt", "\xEF\xBB\xBF" "192.168.0.255\r\n10.0.0.255\r\n");
  const Outcome outcome = run({.args = {"list.txt"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said("設定ファイルは正常に作成されました"));
  if (!on_dos()) {
    EXPECT_EQ(outcome.err, "");
  }
  expect_files(files_for({{"192.168.0.255", "C0A800FF"}, {"10.0.0.255", "0A0000FF"}}));
}

TEST_F(Lists, Utf16ListIsReadAsItsTextOrRefusedBeforeAnythingChanges) {
  // As Notepad saves a list as "Unicode" (FF FE), or another editor as big-endian UTF-16 (FE FF).
  struct Case {
    const char* what;
    const char* mark;
    const char* encoding;
  };
  const std::vector<Case> cases = {{"little-endian", "\xFF\xFE", "UTF-16LE"}, {"big-endian", "\xFE\xFF", "UTF-16BE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each: on MS-DOS the files a run made stand in capitals beside the old.
    for (const auto& name : strays({}))
      std::filesystem::remove_all(dir / name);
    write_old_outputs();
    write("list.txt", c.mark + convert("192.168.0.255\r\n10.0.0.255\r\n", "UTF-8", c.encoding));
    const Outcome ascii = run({.args = {"list.txt"}});
    EXPECT_EQ(ascii.status, 0);
    EXPECT_EQ(ascii.out, said("設定ファイルは正常に作成されました"));
    expect_files(files_for({{"192.168.0.255", "C0A800FF"}, {"10.0.0.255", "0A0000FF"}}));

    // A character beyond ASCII would be garbage in every file: the run fails, the old files stay.
    // Those of U+0080 to U+00FF too, whose first byte is 0 as an ASCII character's is.
    for (const char* beyond_ascii : {"# 東京", "# café", "\u00A0192.168.1.255", "# \u0080", "# ÿ"}) {
      SCOPED_TRACE(beyond_ascii);
      write_old_outputs();
      write("list.txt", c.mark + convert("192.168.0.255\r\n" + std::string(beyond_ascii) + "\r\n10.0.0.255\r\n", "UTF-8", c.encoding));
      const Outcome beyond = run({.args = {"list.txt"}, .env = {"LANG=en_US.UTF-8", "VORNAK_DOS_SETUP=set LANG=EN"}});
      EXPECT_EQ(beyond.status, 1);
      EXPECT_EQ(beyond.out, banner() + "Cannot read the address list to its end." + line_end());
      if (!on_dos()) {
        EXPECT_EQ(beyond.err, "vornak: list.txt: UTF-16 with characters beyond ASCII; save it as UTF-8 or ANSI" + line_end());
      }
      expect_old_outputs();
    }
  }
}

TEST_F(Lists, FifoListIsReadOnceWithTheStandardStreamsInFiles) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS has no FIFOs";
  // The writer connects to the first reader: a run that opened the list's name a second time, to
  // compare it with a standard stream, would take the list's bytes for that probe and lose them.
  ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0600), 0);
  write_old_outputs();
  for (const bool error : {false, true}) {
    SCOPED_TRACE(error ? "standard error in a file" : "standard output in a file");
    std::thread writer([&] {
      int fd = -1;
      // Not blocking: a run that never opens the FIFO must not leave the case waiting.
      wait_until([&] {
        fd = open((dir / "list.fifo").c_str(), O_WRONLY | O_NONBLOCK);
        return fd >= 0 || errno != ENXIO;
      });
      if (fd >= 0) {
        const std::string list = "1.2.3.4\r\n";
        EXPECT_EQ(::write(fd, list.data(), list.size()), static_cast<ssize_t>(list.size()));
        close(fd);
      }
    });
    const std::string into = (dir / "out.txt").string();
    const Outcome outcome = error ? run_program("sh", {.args = {"-c", tool_command({"list.fifo"}) + " 2>'" + into + "'"}})
                                  : run({.args = {"list.fifo"}, .stdout_path = into});
    writer.join();
    EXPECT_EQ(outcome.status, 0);
    expect_files(files_for({{"1.2.3.4", "01020304"}}));
    EXPECT_EQ(read("out.txt"), error ? "" : said("設定ファイルは正常に作成されました"));
    std::filesystem::remove(dir / "out.txt");
    write_old_outputs();
  }
}

TEST_F(Lists, FifoListWhoseWriterComesLateIsWaitedFor) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS has no FIFOs";
  // Wine reads a FIFO that no writer has opened yet as at its end: a run that took that for the
  // list's end would put an empty list's tables in place of the old files, and leave the writer
  // that comes later blocked for ever, with nobody to read what it writes.
  ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0600), 0);
  write_old_outputs();
  const Started started = start({.args = {"list.fifo"}});
  ASSERT_TRUE(holds_at_least(started.out_path, banner().size()));
  EXPECT_FALSE(ends_within(started, std::chrono::seconds(2))) << "the run did not wait for a writer";
  // Not blocking: a run that let go of the list leaves no reader for the writer to find.
  const int writer = open((dir / "list.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(writer, 0) << "the run does not hold the list open";
  const std::string list = "1.2.3.4\r\n5.6.7.8\r\n";
  EXPECT_EQ(::write(writer, list.data(), list.size()), static_cast<ssize_t>(list.size()));
  close(writer);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said("設定ファイルは正常に作成されました"));
  expect_files(files_for({{"1.2.3.4", "01020304"}, {"5.6.7.8", "05060708"}}));
}

TEST_F(Lists, FifoListWhoseWriterCameAndWentBeforeTheRunWaitedIsRead) {
  if (launched())
    GTEST_SKIP() << "needs the host's pipes and /proc to hold the run between its open of the list and its wait";
  // The run opens the list, then writes its banner, and only then waits for a writer. Its
  // standard output is a full pipe, so it stops at the banner; meanwhile a writer opens the
  // list, writes it whole and goes. A run that then opened the list's name again would wait
  // for a writer that never comes.
  ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "out.fifo").c_str(), 0600), 0);
  const int out = open((dir / "out.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(out, 0);
  const std::string filler(4096, 'x');
  std::size_t filled = 0;
  while (::write(out, filler.data(), filler.size()) > 0)
    filled += filler.size();
  const Started started = start({.args = {"list.fifo"}, .stdout_path = (dir / "out.fifo").string()});
  const bool held = wait_until([&] { return !still_running(started) || sleeps_in_call(started, SYS_write); }) && still_running(started);
  EXPECT_TRUE(held) << "the run did not stop at its banner";
  const int writer = open((dir / "list.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(writer, 0) << "the run does not hold the list open";
  const std::string list = "1.2.3.4\n";
  EXPECT_EQ(::write(writer, list.data(), list.size()), static_cast<ssize_t>(list.size()));
  close(writer);
  // Drained while the run goes on, until it ends or gives up.
  std::string said_so;
  char bytes[4096];
  const bool ended = wait_until([&] {
    for (ssize_t got; (got = ::read(out, bytes, sizeof bytes)) > 0;)
      said_so.append(bytes, static_cast<std::size_t>(got));
    return !still_running(started);
  });
  EXPECT_TRUE(ended) << "the run waits for a writer that came and went";
  if (!ended)
    kill(started.pid, SIGKILL);
  close(out);
  EXPECT_EQ(wait(started).status, 0);
  EXPECT_EQ(said_so.substr(filled), said("設定ファイルは正常に作成されました"));
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

TEST_F(Lists, BlanksAndSeveralAddressesOnALineAreWarnedAboutAsWhatTheyAre) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox shows standard error on its own screen only";
  const std::string list =
      " 10.0.0.255\n"                      // 1: a blank before
      "10.0.1.255\t\n"                     // 2: a tab behind
      "192.168.12.255,192.168.13.255\n"   // 3: two addresses, cut into two entries
      "10.0.2.255\n";                      // 4: an address
  write("list.txt", list);
  const Outcome outcome = run({.args = {"list.txt"}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(outcome.status, 0);
  const std::string blank = ": blanks around the address; ip.lst and the registry values keep them" + line_end();
  EXPECT_EQ(outcome.err, "vornak: list.txt:1" + blank + "vornak: list.txt:2" + blank +
                             "vornak: list.txt:3: two addresses on one line; longer than 15 bytes, split into 2 entries; "
                             "the Mac table gets 192.168.12.255 and 92.168.13.255; "
                             "ip.lst, a comma-separated list, reads each comma as a new entry" + line_end());
  // The text as it stands; the Mac table as the numbers read.
  expect_files(files_for({{" 10.0.0.255", "0A0000FF"},
                          {"10.0.1.255\t", "0A0001FF"},
                          {"192.168.12.255,1", "C0A80CFF"},
                          {"92.168.13.255", "5CA80DFF"},
                          {"10.0.2.255", "0A0002FF"}}));
  const Outcome japanese = run({.args = {"list.txt"}});
  EXPECT_EQ(japanese.err.substr(japanese.err.rfind("vornak: list.txt:3: ")),
            "vornak: list.txt:3: " +
                shift_jis("1 行に 2 つ以上のアドレスがあります。15 バイトを超えるため、2 個のエントリに分割しました。"
                          "Mac 用の表には 192.168.12.255、92.168.13.255 が入ります。カンマ区切りの ip.lst では別々のエントリになります") +
                line_end());
}

TEST_F(Lists, WarningNamesAListOfALongNameWhole) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox shows standard error on its own screen only";
  // Longer than any fixed room for a name: the place must still be in the file the user named.
  const std::string folder = "addresses-of-every-branch-office";
  const std::string list = folder + "/broadcast-addresses-for-the-messenger.txt";
  std::filesystem::create_directory(dir / folder);
  write(list, "not an address\n");
  const Outcome outcome = run({.args = {list}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "vornak: " + list + ":1: not an address; the Mac table gets 0.0.0.0" + line_end());
}

TEST_F(Lists, OutputWrittenInPlaceIsNotedBeforeAnythingIsWritten) {
  if (on_dos())
    GTEST_SKIP() << "FAT has no hard links";
  write_old_outputs();
  write("list.txt", "1.2.3.4\n");
  std::filesystem::create_hard_link(dir / "ip.lst", dir / "other.lst");
  const Outcome outcome = run({.args = {"list.txt"}, .env = {"LANG=en_US.UTF-8"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "vornak: ip.lst: has a second name; written in place" + line_end());
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
  EXPECT_EQ(read("other.lst"), read("ip.lst"));
  const Outcome japanese = run({.args = {"list.txt"}});
  EXPECT_EQ(japanese.err, "vornak: ip.lst: " + shift_jis("別の名前（ハードリンク）があるため、直接上書きします") + line_end());
}

}  // namespace
}  // namespace vornak_test
