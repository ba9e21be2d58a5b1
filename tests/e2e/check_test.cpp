// --check: the list read as a run reads it, its warnings said as a run says them, and one line
// with what the run would write, the four files' sizes exact; nothing written, nothing made, and
// what a run refuses refused alike.

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Check : public ToolTest {
 protected:
  /// The result line of a check in English, with the sizes of the four outputs in the folder `sub`.
  std::string result_line(unsigned entries, unsigned warnings, const std::string& sub) {
    std::string line = "Entries " + std::to_string(entries) + ", warnings " + std::to_string(warnings) + "; bytes:";
    for (std::size_t at = 0; at < outputs.size(); ++at)
      line += (at == 0 ? " " : ", ") + outputs[at] + " " + std::to_string(std::filesystem::file_size(path_of(sub + "/" + outputs[at])));
    return line + line_end();
  }
};

const std::vector<std::string> english = {"LANG=en_US.UTF-8", "VORNAK_DOS_SETUP=set LANG=EN"};

TEST_F(Check, SaysWhatTheRunWouldWriteAndWritesNothing) {
  struct Case {
    const char* name;
    std::string list;
    unsigned entries;
    unsigned warnings;
  };
  const std::vector<Case> cases = {
      {"clean", "10.0.0.255\r\n192.168.1.255\r\n", 2, 0},
      {"empty", "", 0, 0},
      {"a comment and an empty line", "10.0.0.255\r\n# second floor\r\n\r\n172.16.255.255", 4, 2},
      {"a line split in two", "192.168.12.255,192.168.13.255\n", 2, 1},
      {"more warnings than are said", std::string(25, '\n'), 25, 25},
      {"a netmask and a full-width digit", "255.255.255.0\r\n10.1.\xEF\xBC\x91" "1.255\r\n10.0.0.255\r\n", 3, 2},
  };
  std::filesystem::create_directory(dir / "RUN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& name : strays({"RUN"}))
      std::filesystem::remove_all(dir / name);
    write("list.txt", c.list);
    write_old_outputs();
    const Outcome checked = run({.args = {"--check", "list.txt"}, .env = english});
    EXPECT_EQ(checked.status, c.warnings == 0 ? 0 : 1);
    // The old files as they were, and nothing made beside them.
    expect_old_outputs({"list.txt", "RUN"});
    // The run itself, in a folder of its own: the check said its warnings and its files' sizes.
    write("RUN/list.txt", c.list);
    const Outcome ran = run({.args = {"list.txt"}, .env = english, .subfolder = "RUN"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(checked.out, result_line(c.entries, c.warnings, "RUN"));
    EXPECT_EQ(checked.err, ran.err);
    if (!on_dos() && c.warnings > 20) {
      EXPECT_NE(checked.err.find("vornak: list.txt: 5 more warnings" + line_end()), std::string::npos) << checked.err;
    }
  }
}

TEST_F(Check, SaysItsLineInJapanese) {
  write("list.txt", "10.0.0.255\r\n");
  const Outcome checked = run({.args = {"--check", "list.txt"}});
  EXPECT_EQ(checked.status, 0);
  const Files files = files_for({{"10.0.0.255", "0A0000FF"}});
  EXPECT_EQ(checked.out, shift_jis("エントリ 1 件、警告 0 件。ipmsg32.reg は " + std::to_string(files.win32.size()) +
                                   " バイト、ipmsg16.reg は " + std::to_string(files.win16.size()) + " バイト、ip_bcast は " +
                                   std::to_string(files.mac.size()) + " バイト、ip.lst は " + std::to_string(files.javax.size()) +
                                   " バイト") +
                             line_end());
}

TEST_F(Check, OpensNoOutput) {
  // A folder at an output's name, which no run could write.
  write("list.txt", "10.0.0.255\r\n");
  std::filesystem::create_directory(dir / "ip.lst");
  const Outcome checked = run({.args = {"--check", "list.txt"}, .env = english});
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.out.substr(0, 11), "Entries 1, ") << checked.out;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "ip.lst"));
  EXPECT_EQ(strays({"list.txt", "ip.lst"}), std::vector<std::string>{});
}

TEST_F(Check, RefusesTheListsThatTheRunRefuses) {
  // The outputs hold a list without a warning, which a check that did not refuse it would pass.
  const std::string clean = "10.0.0.255\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;  ///< after --check, or alone for the run
    std::string input;              ///< standard input's file, where the list is "-"
    std::string sub;                ///< where the outputs are
  };
  const std::string sub_list = on_windows() || on_dos() ? "SUB\\ip.lst" : "SUB/ip.lst";
  std::vector<Case> cases = {
      {"the list is an output", {"ip.lst"}, "", ""},
      {"standard input is an output", {"-"}, "ip.lst", ""},
      {"the list is an output in the folder of -C", {"-C", "SUB", sub_list}, "", "SUB"},
  };
  if (!on_dos())
    cases.push_back({"the list is a link to an output", {"linked.txt"}, "", ""});
  std::filesystem::create_directory(dir / "SUB");
  if (!on_dos())
    std::filesystem::create_symlink("ipmsg16.reg", dir / "linked.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& folder : {std::string(), std::string("SUB/")}) {
      for (const auto& name : outputs)
        write(folder + name, clean);
    }
    Outcome outcomes[2];
    for (const bool check : {false, true}) {
      std::vector<std::string> args = c.args;
      if (check)
        args.insert(args.begin(), "--check");
      Outcome& outcome = outcomes[check ? 1 : 0];
      if (c.input.empty()) {
        outcome = run({.args = args, .env = english});
      } else if (on_windows()) {
#ifdef VORNAK_WINE
        args.insert(args.end(), {"<", c.input});
        outcome = run_program(VORNAK_WINE, {.args = {"cmd", "/c", windows_command(args)}, .env = english});
#endif
      } else {
        outcome = run(with_input(c.input, {.args = args, .env = english}));
      }
      // A check that is refused fails as a check, apart from a list with warnings.
      EXPECT_EQ(outcome.status, check ? 2 : 1);
      for (const auto& name : outputs)
        EXPECT_EQ(read((c.sub.empty() ? "" : c.sub + "/") + name), clean) << name;
    }
    // The run's own refusal, said the same way but for the banner, which a check never says.
    EXPECT_EQ(outcomes[1].out, "The address list is also an output." + line_end());
    EXPECT_EQ(banner() + outcomes[1].out, outcomes[0].out);
    EXPECT_EQ(outcomes[1].err, outcomes[0].err);
    EXPECT_EQ(strays({"SUB", "linked.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"}), std::vector<std::string>{});
    EXPECT_EQ(strays(outputs, "SUB"), std::vector<std::string>{});
  }
}

TEST_F(Check, FifoThatIsAnOutputIsRefusedWithoutAWriter) {
  if (launched())
    GTEST_SKIP() << "needs a FIFO";
  ASSERT_EQ(mkfifo((dir / "ip.lst").c_str(), 0644), 0);
  const Started started = start({.args = {"--check", "ip.lst"}, .env = english});
  const bool hung = !ends_within(started);
  EXPECT_FALSE(hung) << "still waiting after " << patience.count() << " ms";
  if (hung)
    kill(started.pid, SIGKILL);
  const Outcome outcome = wait(started);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "The address list is also an output." + line_end());
  EXPECT_EQ(outcome.err, "vornak: ip.lst: one of the output files; it cannot be the list" + line_end());
}

TEST_F(Check, ListThatCannotBeReadFailsTheCheck) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string result;
  };
  std::filesystem::create_directory(dir / "folder");
  write("many.txt", list_of(65535));
  const std::vector<Case> cases = {
      {"missing", {"--check", "missing.txt"}, "Cannot open the address list."},
      {"a folder", {"--check", "folder"}, "Cannot open the address list."},
      {"more entries than the files hold", {"--check", "many.txt"}, "Too many addresses (at most 65534)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome checked = run({.args = c.args, .env = english});
    EXPECT_EQ(checked.status, 2);
    EXPECT_EQ(checked.out, c.result + line_end());
    if (!on_dos()) {
      EXPECT_TRUE(checked.err.starts_with("vornak: " + c.args.back() + ": ")) << checked.err;
    }
    expect_no_outputs();
  }
}

TEST_F(Check, ExitStatusTellsAListWithWarningsFromOneThatFails) {
  // As diff and grep tell them: 0 for a clean list, 1 for warnings, 2 for trouble; the run's own
  // statuses stay 0 and 1, whatever the list.
  struct Case {
    const char* name;
    std::vector<std::string> args;  ///< the run's; the check's have --check first
    int checked;                    ///< the check's status
    int ran;                        ///< the run's status
  };
  write("clean.txt", "10.0.0.255\r\n");
  write("typo.txt", "10.0.0.255\r\n10.0.0,255\r\n");
  const std::vector<Case> cases = {
      {"a clean list", {"clean.txt"}, 0, 0},
      {"a list with a warning", {"typo.txt"}, 1, 0},
      {"a list that cannot be opened", {"missing.txt"}, 2, 1},
      {"a list that is an output", {"ip.lst"}, 2, 1},
      {"a folder of -C that is none", {"-C", "nowhere", "clean.txt"}, 2, 1},
      {"no list", {}, 2, 1},
      {"an option refused", {"clean.txt", "--frobnicate"}, 2, 1},
      {"-C without its folder", {"clean.txt", "-C"}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew as the case writes it: MS-DOS would see two files where the run made IP.LST.
    for (const auto& name : outputs)
      std::filesystem::remove(path_of(name));
    write("ip.lst", "old ip.lst");
    std::vector<std::string> args = c.args;
    const Outcome ran = run({.args = args, .env = english});
    EXPECT_EQ(ran.status, c.ran);
    args.insert(args.begin(), "--check");
    const Outcome checked = run({.args = args, .env = english});
    EXPECT_EQ(checked.status, c.checked);
  }
}

}  // namespace
}  // namespace vornak_test
