// Runs refused before they touch a file: a list that is one of the outputs, two outputs that
// are one file, a standard stream that goes into the list or an output.

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "launch.h"
#ifdef VORNAK_MKFS_FAT
#include "../dos/fat.h"
#endif

namespace vornak_test {
namespace {

class Refusals : public ToolTest {
 protected:
  /// Sends standard error (`error`) or standard output into the list and into each output, by `>` and by `>>`, and expects each run (with `check`, each check) refused before the banner with every file as it was.
  void expect_stream_refused(bool error, bool check = false);

#ifdef VORNAK_WINE
  /// The command line of a run with `args` as Windows' cmd takes it, the tool named by its Windows path.
  static std::string windows_command(const std::vector<std::string>& args);
#endif

  /// Runs the tool on `list`, which is one of the outputs, and expects the refusal with every old output as it was.
  void expect_list_refused(const std::string& list) {
    SCOPED_TRACE(list);
    const Outcome outcome = run({.args = {list}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("入力ファイルが出力先にもなっています"));
    for (const auto& name : outputs)
      EXPECT_EQ(read(name), "old " + name);
  }
};

TEST_F(Refusals, ListThatIsAnOutputIsRefused) {
  write_old_outputs();
  for (const std::string list : {"ipmsg32.reg", on_dos() ? ".\\ipmsg16.reg" : "./ipmsg16.reg"})
    expect_list_refused(list);
}

TEST_F(Refusals, ListLinkedToAnOutputIsRefused) {
  if (on_dos())
    GTEST_SKIP() << "FAT has no links";
  write_old_outputs();
  ASSERT_EQ(symlink("ip.lst", (dir / "linked.txt").c_str()), 0);
  ASSERT_EQ(link((dir / "ip_bcast").c_str(), (dir / "hard.txt").c_str()), 0);
  for (const std::string list : {"linked.txt", "hard.txt"})
    expect_list_refused(list);
}

// The list's refusal is what a run says though an output before the list's is amiss too.
TEST_F(Refusals, ListThatIsAnOutputIsRefusedBeforeAnOutputThatCannotBeOpened) {
  write_old_outputs();
  std::filesystem::remove(dir / "ipmsg32.reg");
  std::filesystem::create_directory(dir / "ipmsg32.reg");
  const Outcome outcome = run({.args = {"ip.lst"}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力ファイルが出力先にもなっています"));
  EXPECT_TRUE(std::filesystem::is_directory(path_of("ipmsg32.reg")));
  for (const auto& name : {"ipmsg16.reg", "ip_bcast", "ip.lst"})
    EXPECT_EQ(read(name), std::string("old ") + name);
  EXPECT_EQ(strays(outputs), std::vector<std::string>{});
}

TEST_F(Refusals, ListThatIsAnOutputIsRefusedBeforeOutputsThatAreOneFile) {
  if (on_dos())
    GTEST_SKIP() << "FAT has no links";
  write_old_outputs();
  std::filesystem::remove(dir / "ipmsg16.reg");
  std::filesystem::create_hard_link(dir / "ipmsg32.reg", dir / "ipmsg16.reg");
  const Outcome outcome = run({.args = {"ip.lst"}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力ファイルが出力先にもなっています"));
  for (const auto& name : {"ipmsg32.reg", "ipmsg16.reg"})
    EXPECT_EQ(read(name), "old ipmsg32.reg");
  for (const auto& name : {"ip_bcast", "ip.lst"})
    EXPECT_EQ(read(name), std::string("old ") + name);
  EXPECT_EQ(strays(outputs), std::vector<std::string>{});
}

TEST_F(Refusals, OutputsThatAreOneFileAreRefused) {
  if (on_dos())
    GTEST_SKIP() << "MS-DOS has no links";
  struct Case {
    const char* name;
    std::size_t slot;  ///< the later of the two outputs, which is refused
    bool hard;         ///< a hard link rather than a symbolic one
  };
  for (const Case& c : {Case{"ipmsg16.reg a hard link to ipmsg32.reg", 1, true},
                        Case{"ip.lst a symbolic link to ip_bcast", 3, false}}) {
    SCOPED_TRACE(c.name);
    for (const auto& name : outputs)
      std::filesystem::remove(dir / name);
    write_old_outputs();
    const std::string earlier = c.slot == 1 ? outputs[0] : outputs[2];
    std::filesystem::remove(dir / outputs[c.slot]);
    if (c.hard)
      std::filesystem::create_hard_link(dir / earlier, dir / outputs[c.slot]);
    else
      std::filesystem::create_symlink(earlier, dir / outputs[c.slot]);
    const Outcome outcome = run_on("1.2.3.4\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said(slots[c.slot] + "用出力ファイルをオープンできません"));
    for (std::size_t slot = 0; slot < outputs.size(); ++slot) {
      if (slot != c.slot) {
        EXPECT_EQ(read(outputs[slot]), "old " + outputs[slot]);
      }
    }
  }
}

TEST_F(Refusals, FifoThatIsListAndOutputIsRefusedWithoutAWriter) {
  if (launched())
    GTEST_SKIP() << "needs a FIFO";
  // Nobody writes to it: the run must refuse it rather than wait for a writer forever.
  ASSERT_EQ(mkfifo((dir / "ip.lst").c_str(), 0644), 0);
  const Started started = start({.args = {"ip.lst"}});
  const bool hung = !ends_within(started);
  EXPECT_FALSE(hung) << "still waiting after " << patience.count() << " ms";
  if (hung)
    kill(started.pid, SIGKILL);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("入力ファイルが出力先にもなっています"));

  // A FIFO list that is no output still waits for its writer, and reads what it writes.
  ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0644), 0);
  std::filesystem::remove(dir / "ip.lst");
  const Started run = start({.args = {"list.fifo"}});
  // Its wait sleeps on the list's descriptor until a writer comes, which /proc shows.
  const bool waits =
      wait_until([&] { return !still_running(run) || sleeps_in_call(run, SYS_poll) || sleeps_in_call(run, SYS_ppoll); });
  EXPECT_TRUE(waits && still_running(run)) << "the run did not wait for a writer";
  const Started writer = start_program("sh", {.args = {"-c", "echo 1.2.3.4 > list.fifo"}, .stdout_path = "/dev/null"});
  EXPECT_EQ(wait(run).status, 0);
  wait(writer);
  expect_files(files_for({{"1.2.3.4", "01020304"}}));
}

#ifdef VORNAK_WINE
std::string Refusals::windows_command(const std::vector<std::string>& args) {
  // Wine shows the host's root as drive Z:.
  std::string command = "Z:" + binary_path();
  for (char& c : command)
    c = c == '/' ? '\\' : c;
  for (const std::string& arg : args)
    command += " " + arg;
  return command;
}
#endif

void Refusals::expect_stream_refused(bool error, bool check) {
  // Whose redirection it is: Linux's shell's; on Windows cmd's, as Wine gives a handle
  // inherited from a Linux descriptor no volume serial number, so only a file that Wine itself
  // opened can be told from another; on MS-DOS COMMAND.COM's, of standard output alone.
  struct Target {
    std::string name;
    std::string message;  ///< what the run says, in UTF-8
  };
  std::vector<Target> targets = {{"list.txt", "入力ファイルが出力先にもなっています"}};
  for (std::size_t slot = 0; slot < outputs.size(); ++slot)
    targets.push_back({outputs[slot], slots[slot] + "用出力ファイルをオープンできません"});
  const std::string list = "1.2.3.4\r\n";
  Contents old = {{"list.txt", list}};
  for (const auto& name : outputs)
    old.emplace_back(name, "old " + name);
  // DOSBox's drives of a host folder and a FAT disk redirect alike, and a FAT disk's check
  // shows what the shell does to its clusters.
  std::vector<bool> on_fat = {false};
  if (on_dos())
    on_fat.push_back(true);
  for (const bool fat : on_fat) {
    for (const Target& target : targets) {
      for (const std::string redirection : {">", ">>"}) {
        SCOPED_TRACE((fat ? "FAT disk: " : "") + std::string(check ? "--check " : "") + (error ? "2" : "") + redirection + target.name);
        std::string image;
        std::vector<std::string> env;
        for (const auto& name : strays({}))
          std::filesystem::remove_all(dir / name);
        if (fat) {
#ifdef VORNAK_MKFS_FAT
          image = (dir / "floppy.img").string();
          fat::make(image, 1440, old);
          env = fat::drive_a(image);
#endif
        } else {
          for (const auto& [name, contents] : old)
            write(name, contents);
        }
        const std::string into = (error ? "2" : "") + redirection + target.name;
        const std::vector<std::string> args = check ? std::vector<std::string>{"--check", "list.txt"} : std::vector<std::string>{"list.txt"};
        Outcome outcome;
        if (on_dos()) {
          env.push_back("VORNAK_DOS_STDOUT=" + redirection + target.name);
          outcome = run({.args = args, .env = env});
        } else if (on_windows()) {
#ifdef VORNAK_WINE
          std::vector<std::string> line = args;
          line.push_back(into);
          outcome = run_program(VORNAK_WINE, {.args = {"cmd", "/c", windows_command(line)}});
#endif
        } else {
          outcome = run_program("sh", {.args = {"-c", tool_command(args) + " " + into}});
        }
        EXPECT_EQ(outcome.status, check ? 2 : 1);
        // Said on the other stream alone, with no banner: whatever the run said on this one
        // would have gone into the file. DOSBox keeps standard error on its own screen.
        // The reason first, naming the stream, then the result, as on every failure.
        if (error) {
          EXPECT_EQ(outcome.out, "vornak: " + target.name + ": " + shift_jis("標準エラー出力のリダイレクト先になっています") +
                                     line_end() + shift_jis(target.message) + line_end());
        } else if (!on_dos()) {
          EXPECT_EQ(outcome.err, "vornak: " + target.name + ": " + shift_jis("標準出力のリダイレクト先になっています") +
                                     line_end() + shift_jis(target.message) + line_end());
        }
        // `>` has the shell empty the file before the run starts; `>>` leaves it as it was.
        for (const auto& [name, contents] : old) {
#ifdef VORNAK_MKFS_FAT
          const std::string now = fat ? fat::read(image, name) : read(name);
#else
          const std::string now = read(name);
#endif
          EXPECT_EQ(now, name == target.name && redirection == ">" ? "" : contents) << name;
        }
        if (!fat) {
          EXPECT_EQ(strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}), std::vector<std::string>{});
        }
#ifdef VORNAK_MKFS_FAT
        if (fat) {
          EXPECT_EQ(fat::names(image), (std::vector<std::string>{"IP.LST", "IPMSG16.REG", "IPMSG32.REG", "IP_BCAST", "LIST.TXT"}));
        }
        // Only after `>>`: DOSBox's shell loses the old cluster of any file it empties for a
        // program's redirected output, whatever the program.
        if (fat && redirection == ">>")
          fat::expect_sound(image);
#endif
      }
    }
  }
}

TEST_F(Refusals, StandardOutputIntoTheListOrAnOutputIsRefusedBeforeTheBanner) {
  expect_stream_refused(false);
}

TEST_F(Refusals, StandardErrorIntoTheListOrAnOutputIsRefusedBeforeTheBanner) {
  if (on_dos())
    GTEST_SKIP() << "DOS redirects no standard error";
  expect_stream_refused(true);
}

// A check writes no output, but what it says would go into one: a script must be able to trust it.
TEST_F(Refusals, StandardOutputIntoTheListOrAnOutputFailsACheck) {
  expect_stream_refused(false, true);
}

TEST_F(Refusals, StandardErrorIntoTheListOrAnOutputFailsACheck) {
  if (on_dos())
    GTEST_SKIP() << "DOS redirects no standard error";
  expect_stream_refused(true, true);
}

}  // namespace
}  // namespace vornak_test