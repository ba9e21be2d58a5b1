// -C DIR: the list named from where the run started, the four files written into DIR, and every
// promise of a run (refusals, identity, all or nothing) kept there as in the current folder.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#ifdef VORNAK_MKFS_FAT
#include "../dos/fat.h"
#endif

namespace vornak_test {
namespace {

class Directory : public ToolTest {
 protected:
  /// `path`, a path of the case's folder with slashes, as the platform under test spells it.
  static std::string native(std::string path) {
    if (on_windows() || on_dos()) {
      for (char& c : path)
        c = c == '/' ? '\\' : c;
    }
    return path;
  }

  /// What a run says after the banner when the folder of -C is none.
  static std::string refused() {
    return std::string(on_windows() ? "Cannot change to the folder given with -C." : "Cannot change to the directory given with -C.") +
           line_end();
  }
};

const std::vector<std::string> english = {"LANG=en_US.UTF-8", "VORNAK_DOS_SETUP=set LANG=EN"};

TEST_F(Directory, WritesIntoTheFolderAndNamesTheListFromWhereItStarted) {
  std::filesystem::create_directory(dir / "OUT");
  write("list.txt", "10.0.0.255\r\n# second floor\r\n");
  std::vector<std::vector<std::string>> ways = {
      {"-C", "OUT", "list.txt"}, {"-COUT", "list.txt"}, {"--directory=OUT", "list.txt"}, {"--directory", "OUT", "list.txt"},
      {"-C", native("OUT/"), "--", "list.txt"}};
  // A path as each system spells one from its root: MS-DOS with its drive letter.
  if (on_dos())
    ways.push_back({"-C", "C:\\OUT", "list.txt"});
  else if (!on_windows())
    ways.push_back({"-C", (dir / "OUT").string(), "list.txt"});
  for (const auto& args : ways) {
    SCOPED_TRACE(testing::PrintToString(args));
    for (const auto& name : strays({}, "OUT"))
      std::filesystem::remove(dir / "OUT" / name);
    const Outcome outcome = run({.args = args, .env = english});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, banner() + "The setup files were written." + line_end());
    if (!on_dos()) {
      EXPECT_TRUE(outcome.err.starts_with("vornak: list.txt:2: ")) << outcome.err;
    }
    EXPECT_EQ(read("OUT/ipmsg32.reg"), files_for({{"10.0.0.255", "0A0000FF"}, {"# second floor", "0A0000FF"}}).win32);
    EXPECT_EQ(read("OUT/ip.lst"), "255.255.255.255,10.0.0.255,# second floor\r\n");
    EXPECT_EQ(strays(outputs, "OUT"), std::vector<std::string>{});
    EXPECT_EQ(strays({"list.txt", "OUT"}), std::vector<std::string>{});
  }
}

TEST_F(Directory, TheShellKeepsItsFolderOnDos) {
  if (!on_dos())
    GTEST_SKIP() << "only MS-DOS keeps the current folder a program changed to once it has ended";
  std::filesystem::create_directory(dir / "OUT");
  write("list.txt", "10.0.0.255\r\n");
  const Outcome outcome = run({.args = {"-C", "OUT", "list.txt"}, .env = {"VORNAK_DOS_AFTER=echo shell > AFTER.TXT"}});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read("OUT/ip.lst"), "255.255.255.255,10.0.0.255\r\n");
  EXPECT_TRUE(exists("AFTER.TXT"));
  EXPECT_FALSE(exists("OUT/AFTER.TXT"));
#ifdef VORNAK_MKFS_FAT
  // On another drive, a FAT disk as A: whose current directory is \KEEP: DOS keeps one for each
  // drive, and the shell finds its own drive and folder and A:'s \KEEP as they were.
  std::filesystem::remove(dir / "AFTER.TXT");
  const std::string image = (dir / "floppy.img").string();
  fat::make(image, 1440, {});
  fat::make_folder(image, "KEEP");
  fat::make_folder(image, "OUT");
  const Outcome away = run({.args = {"-C", "A:\\OUT", "list.txt"},
                            .env = {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=cd A:\\KEEP",
                                    "VORNAK_DOS_AFTER=echo shell > AFTER.TXT\necho drive > A:AFTER.TXT"}});
  EXPECT_EQ(away.status, 0);
  EXPECT_EQ(fat::read(image, "OUT/IP.LST"), "255.255.255.255,10.0.0.255\r\n");
  EXPECT_TRUE(exists("AFTER.TXT"));
  EXPECT_EQ(fat::read(image, "KEEP/AFTER.TXT"), "drive\r\n");
  EXPECT_EQ(fat::read(image, "OUT/AFTER.TXT"), "(missing)");
  EXPECT_EQ(fat::read(image, "AFTER.TXT"), "(missing)");
#endif
}

TEST_F(Directory, FolderThatIsNoneIsRefusedAndNothingIsWritten) {
  struct Case {
    std::string folder;
    std::string reason;  ///< the system's, where the case knows it
  };
  // An empty name is named as GNU tools name it; DOS takes an empty argument only quoted.
  std::vector<Case> cases = {{"nowhere", ""}, {"list.txt", ""}, {"", ""}};
  std::vector<std::string> others = {"list.txt"};
  // Longer than the system takes: on Linux a name beyond NAME_MAX; on Windows a folder that is
  // there, whose whole path leaves no room under MAX_PATH for the outputs' names, which Wine
  // would take and then fail the first question about an output in it.
  if (on_windows()) {
    const std::string part(50, 'd');
    std::string folder = part;
    for (int more = 0; more < 5; ++more)
      folder += "/" + part;
    std::filesystem::create_directories(dir / folder);
    others.push_back(part);
    cases.push_back({native(folder), "File name is too long"});
  } else if (!on_dos()) {
    cases.push_back({std::string(300, 'd'), "File name too long"});
  }
  write("list.txt", "10.0.0.255\r\n");
  write_old_outputs();
  for (const Case& c : cases) {
    for (const bool check : {false, true}) {
      SCOPED_TRACE(c.folder.substr(0, 20) + (check ? " checked" : ""));
      std::vector<std::string> args = {"-C", c.folder.empty() && on_dos() ? "\"\"" : c.folder, "list.txt"};
      if (check)
        args.insert(args.begin(), "--check");
      const Outcome outcome = run({.args = args, .env = english});
      EXPECT_EQ(outcome.status, check ? 2 : 1);
      // The system's reason first, then the result, as on every failure.
      EXPECT_EQ(outcome.out, (check ? "" : banner()) + refused());
      const std::string shown = c.folder.empty() ? "''" : c.folder;
      if (!on_dos() && c.reason.empty()) {
        EXPECT_TRUE(outcome.err.starts_with("vornak: " + shown + ": ")) << outcome.err;
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
      } else if (!on_dos()) {
        EXPECT_EQ(outcome.err, "vornak: " + shown + ": " + c.reason + line_end());
      }
      expect_old_outputs(others);
    }
  }
}

TEST_F(Directory, ListThatIsAnOutputThereIsRefused) {
  std::filesystem::create_directory(dir / "OUT");
  for (const bool input : {false, true}) {
    SCOPED_TRACE(input ? "standard input" : "named");
    for (const auto& name : outputs)
      write("OUT/" + name, "old " + name);
    const Launch launch = input ? with_input(on_dos() ? "OUT\\IP.LST" : "OUT/ip.lst", {.args = {"-C", "OUT", "-"}, .env = english})
                                : Launch{.args = {"-C", "OUT", native("OUT/ip.lst")}, .env = english};
    Outcome outcome;
#ifdef VORNAK_WINE
    if (input)
      outcome = run_program(VORNAK_WINE, {.args = {"cmd", "/c", windows_command({"-C", "OUT", "-", "<", "OUT\\ip.lst"})}, .env = english});
    else
      outcome = run(launch);
#else
    outcome = run(launch);
#endif
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, banner() + "The address list is also an output." + line_end());
    if (!on_dos()) {
      EXPECT_EQ(outcome.err, "vornak: " + (input ? std::string("(standard input)") : native("OUT/ip.lst")) +
                                 ": one of the output files; it cannot be the list" + line_end());
    }
    for (const auto& name : outputs)
      EXPECT_EQ(read("OUT/" + name), "old " + name);
    EXPECT_EQ(strays(outputs, "OUT"), std::vector<std::string>{});
  }
}

TEST_F(Directory, StandardOutputIntoAnOutputThereIsRefused) {
  std::filesystem::create_directory(dir / "OUT");
  write("list.txt", "10.0.0.255\r\n");
  for (const auto& name : outputs)
    write("OUT/" + name, "old " + name);
  // Appended to, so that the shell leaves the file as it was.
  Launch launch{.args = {"-C", "OUT", "list.txt"}, .env = english};
  if (on_dos())
    launch.env.push_back("VORNAK_DOS_STDOUT=>>OUT\\IP.LST");
  else
    launch.stdout_path = (dir / "OUT" / "ip.lst").string();
  Outcome outcome;
#ifdef VORNAK_WINE
  outcome = run_program(VORNAK_WINE, {.args = {"cmd", "/c", windows_command({"-C", "OUT", "list.txt", ">>", "OUT\\ip.lst"})}, .env = english});
#else
  outcome = run(launch);
#endif
  EXPECT_EQ(outcome.status, 1);
  if (!on_dos()) {
    EXPECT_EQ(outcome.err, "vornak: ip.lst: standard output goes to this file" + line_end() +
                               "Cannot open the output file for Java and X." + line_end());
  }
  for (const auto& name : outputs) {
    // The harness opens standard output afresh, as `>` does; DOS and Wine's cmd append.
    if (name != "ip.lst" || launched()) {
      EXPECT_EQ(read("OUT/" + name), "old " + name) << name;
    }
  }
  EXPECT_EQ(strays(outputs, "OUT"), std::vector<std::string>{});
}

TEST_F(Directory, FifoAsTheListIsOpenedAgainFromWhereTheRunStarted) {
  if (launched())
    GTEST_SKIP() << "a FIFO is opened a second time, by its name, on Linux alone";
  std::filesystem::create_directory(dir / "OUT");
  // Held open for writing by the case until the run reads from its second open, which waits for a writer.
  const int fifo = held_fifo("list.fifo", "10.0.0.255\n");
  ASSERT_GE(fifo, 0);
  const Started started = start({.args = {"-C", "OUT", "list.fifo"}});
  EXPECT_TRUE(wait_until([&] {
    int unread = -1;
    return !still_running(started) || (ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0 && sleeps_in_call(started, SYS_read));
  }));
  close(fifo);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(read("OUT/ip.lst"), "255.255.255.255,10.0.0.255\r\n");
}

}  // namespace
}  // namespace vornak_test
