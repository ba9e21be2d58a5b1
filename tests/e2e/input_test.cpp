// "-" as the list: standard input, read byte for byte as a named list is, named "(standard
// input)" in what the run says, refused where it is an output, and the old files kept when the
// run is stopped while it reads. A read that fails is the fault sweep's (fault_test.cpp).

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

using namespace std::string_literals;

class StandardInput : public ToolTest {};

const std::vector<std::string> english = {"LANG=en_US.UTF-8", "VORNAK_DOS_SETUP=set LANG=EN"};

TEST_F(StandardInput, IsReadByteForByteAsANamedList) {
  // CR LF and LF, a line of UTF-8, a NUL, a blank around an address, and a Ctrl-Z that ends the list.
  const std::string list = "10.0.0.255\r\n192.168.1.255\n\xE4\xBA\x8C\xE9\x9A\x8E\r\n1.2"s + '\0' + ".3.4\n 172.16.0.255\r\n\x1A" + "9.9.9.9\r\n";
  write("list.txt", list);
  std::filesystem::create_directory(dir / "NAMED");
  write("NAMED/list.txt", list);
  const Outcome named = run({.args = {"list.txt"}, .subfolder = "NAMED"});
  EXPECT_EQ(named.status, 0);
  for (const auto& args : std::vector<std::vector<std::string>>{{"-"}, {"--", "-"}}) {
    SCOPED_TRACE(args.front());
    for (const auto& name : outputs)
      std::filesystem::remove(path_of(name));
    const Outcome outcome = run(with_input("list.txt", {.args = args}));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, said(success));
    for (const auto& name : outputs)
      EXPECT_EQ(read(name), read("NAMED/" + name)) << name;
  }
}

TEST_F(StandardInput, IsNamedAsGnuToolsNameIt) {
  write("list.txt", "10.0.0.255\r\n# second floor\r\n");
  struct Case {
    std::vector<std::string> env;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{{english, "vornak: (standard input):2: not an address, and the list has no comments"},
                                         {{}, shift_jis("vornak: (標準入力):2: IP アドレスではありません")}}) {
    const Outcome outcome = run(with_input("list.txt", {.args = {"-"}, .env = c.env}));
    EXPECT_EQ(outcome.status, 0);
    if (on_dos())
      GTEST_SKIP() << "DOSBox keeps standard error on its own screen";
    EXPECT_TRUE(outcome.err.starts_with(c.says)) << outcome.err;
  }
}

TEST_F(StandardInput, ThatIsAnOutputIsRefused) {
  write_old_outputs();
#ifdef VORNAK_WINE
  const Outcome outcome = run_program(VORNAK_WINE, {.args = {"cmd", "/c", windows_command({"-", "<", "ip.lst"})}, .env = english});
#else
  const Outcome outcome = run(with_input("ip.lst", {.args = {"-"}, .env = english}));
#endif
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, banner() + "The address list is also an output." + line_end());
  if (!on_dos()) {
    EXPECT_EQ(outcome.err, "vornak: (standard input): one of the output files; it cannot be the list" + line_end());
  }
  expect_old_outputs({});
}

TEST_F(StandardInput, ThatIsClosedIsRefusedAsAListThatCannotBeOpened) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox gives the program a standard input of its own, which the host cannot close";
  if (on_windows())
    GTEST_SKIP() << "Wine hands a program whose host standard input is closed a handle that fails its reads alone";
  // Closed, not empty: a run that read it as an empty list would make all four files empty.
  write_old_outputs();
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "checked" : "run");
    const Outcome outcome =
        run_program("sh", {.args = {"-c", tool_command(check ? std::vector<std::string>{"--check", "-"} : std::vector<std::string>{"-"}) + " <&-"},
                           .env = english});
    EXPECT_EQ(outcome.status, check ? 2 : 1);
    EXPECT_EQ(outcome.out, (check ? "" : banner()) + "Cannot open the address list." + line_end());
    // The system's reason first, as for every list that cannot be opened.
    EXPECT_EQ(outcome.err, "vornak: (standard input): Bad file descriptor" + line_end());
    expect_old_outputs({});
  }
}

TEST_F(StandardInput, Utf16MarkIsFoundThoughItsBytesArriveApart) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox gives the program a standard input of its own, not a host's pipe";
  // The mark's first byte alone, as a pipe may bring it, then the rest once the run has read it.
  const int fifo = held_fifo("list.fifo", "\xFF");
  ASSERT_GE(fifo, 0);
  const Started started = start({.args = {"-"}, .stdin_path = (dir / "list.fifo").string()});
  EXPECT_TRUE(wait_until([&] {
    int unread = -1;
    return !still_running(started) ||
           (ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0 && (launched() || sleeps_in_call(started, SYS_read)));
  }) && still_running(started));
  const std::string rest = "\xFE" + convert("192.168.0.255\r\n10.0.0.255\r\n", "UTF-8", "UTF-16LE");
  EXPECT_EQ(::write(fifo, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(fifo);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, said(success));
  EXPECT_EQ(outcome.err, "");
  expect_files(files_for({{"192.168.0.255", "C0A800FF"}, {"10.0.0.255", "0A0000FF"}}));
}

TEST_F(StandardInput, DashIsNoFileNameButDotSlashDashIs) {
  write("-", "1.1.1.1\r\n");
  write("list.txt", "2.2.2.2\r\n");
  const Outcome dash = run(with_input("list.txt", {.args = {"-"}}));
  EXPECT_EQ(dash.status, 0);
  EXPECT_EQ(read("ip.lst"), "255.255.255.255,2.2.2.2\r\n");
  const Outcome named = run({.args = {on_windows() || on_dos() ? ".\\-" : "./-"}});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(read("ip.lst"), "255.255.255.255,1.1.1.1\r\n");
}

TEST_F(StandardInput, ThatIsInterruptedLeavesTheOldFiles) {
  if (on_dos())
    GTEST_SKIP() << "DOSBox takes no Ctrl-Break from outside";
  if (on_windows())
    GTEST_SKIP() << "Wine ends no read of a standard input it was given by the host on Ctrl-C";
  write_old_outputs();
  // Held open for writing by the case, so that the run waits for more of the list.
  const int fifo = held_fifo("list.fifo", "1.2.3.4\n5.6.7.8\n");
  ASSERT_GE(fifo, 0);
  const Started started = start({.args = {"-"}, .stdin_path = (dir / "list.fifo").string()});
  EXPECT_TRUE(holds_at_least(started.out_path, banner().size()) && wait_until([&] {
    int unread = -1;
    return !still_running(started) ||
           (ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0 && (launched() || sleeps_in_call(started, SYS_read)));
  }) && still_running(started));
  kill(started.pid, SIGINT);
  const Outcome outcome = wait(started);
  close(fifo);
  if (on_windows()) {
    EXPECT_EQ(outcome.status, 1);
  } else {
    EXPECT_EQ(outcome.signal, SIGINT);
  }
  expect_old_outputs({"list.fifo"});
}

}  // namespace
}  // namespace vornak_test
