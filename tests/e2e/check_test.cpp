// --check: the list read as a run reads it, its warnings said as a run says them, and one line
// with what the run would write, the four files' sizes exact, broken between its parts on
// MS-DOS's narrow screen; nothing written, nothing made, and what a run refuses refused alike.

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

/// The sizes of `files`, in the order of the outputs.
std::vector<std::size_t> sizes_of(const Files& files) {
  return {files.win32.size(), files.win16.size(), files.mac.size(), files.javax.size()};
}

class Check : public ToolTest {
 protected:
  /// The result line of `parts`, each with the separator that ends it, as standard output shows
  /// it: on MS-DOS broken between parts into lines of 79 columns at most, each as full as fits, a
  /// part's leading blank left out at a break. Shift_JIS takes a column a byte.
  static std::string screen(const std::vector<std::string>& parts) {
    std::string shown;
    std::string line;
    for (const std::string& part : parts) {
      if (on_dos() && !line.empty() && line.size() + part.size() > 79) {
        shown += line + line_end();
        line = part.substr(part.starts_with(" ") ? 1 : 0);
      } else {
        line += part;
      }
    }
    return shown + line + line_end();
  }

  /// The result line of a check in English, with the sizes `sizes` of the four outputs.
  static std::string result_line(unsigned long entries, unsigned long warnings, const std::vector<std::size_t>& sizes) {
    std::vector<std::string> parts = {"Entries " + std::to_string(entries) + ",", " warnings " + std::to_string(warnings) + ";"};
    for (std::size_t at = 0; at < outputs.size(); ++at)
      parts.push_back((at == 0 ? " bytes: " : " ") + outputs[at] + " " + std::to_string(sizes[at]) + (at + 1 < outputs.size() ? "," : ""));
    return screen(parts);
  }

  /// The result line of a check in Japanese, in Shift_JIS, with the sizes `sizes` of the four outputs.
  static std::string japanese_line(unsigned long entries, unsigned long warnings, const std::vector<std::size_t>& sizes) {
    std::vector<std::string> parts = {shift_jis("エントリ " + std::to_string(entries) + " 件、"), shift_jis("警告 " + std::to_string(warnings) + " 件。")};
    for (std::size_t at = 0; at < outputs.size(); ++at)
      parts.push_back(shift_jis(outputs[at] + " は " + std::to_string(sizes[at]) + " バイト" + (at + 1 < outputs.size() ? "、" : "")));
    return screen(parts);
  }

  /// The sizes of the four outputs in the folder `sub`.
  std::vector<std::size_t> sizes_in(const std::string& sub) {
    std::vector<std::size_t> sizes;
    for (const auto& name : outputs)
      sizes.push_back(std::filesystem::file_size(path_of(sub + "/" + name)));
    return sizes;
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
      {.name = "clean", .list = "10.0.0.255\r\n192.168.1.255\r\n", .entries = 2, .warnings = 0},
      {.name = "empty", .list = "", .entries = 0, .warnings = 0},
      {.name = "a comment and an empty line",
       .list = "10.0.0.255\r\n# second floor\r\n\r\n172.16.255.255",
       .entries = 4,
       .warnings = 2},
      {.name = "a line split in two", .list = "192.168.12.255,192.168.13.255\n", .entries = 2, .warnings = 1},
      {.name = "more warnings than are said", .list = std::string(25, '\n'), .entries = 25, .warnings = 25},
      {.name = "a netmask and a full-width digit",
       .list = "255.255.255.0\r\n10.1.\xEF\xBC\x91" "1.255\r\n10.0.0.255\r\n",
       .entries = 3,
       .warnings = 2},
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
    EXPECT_EQ(checked.out, result_line(c.entries, c.warnings, sizes_in("RUN")));
    EXPECT_EQ(checked.err, ran.err);
    if (!on_dos() && c.warnings > 20) {
      EXPECT_NE(checked.err.find("vornak: list.txt: 5 more warnings" + line_end()), std::string::npos) << checked.err;
    }
  }
}

TEST_F(Check, SaysItsLineInJapanese) {
  // Two entries make the first four parts 80 columns wide: on MS-DOS the fourth begins the next line.
  const std::vector<std::vector<Row>> lists = {{{"10.0.0.255", "0A0000FF"}}, {{"10.0.0.1", "0A000001"}, {"10.0.0.1", "0A000001"}}};
  for (const std::vector<Row>& rows : lists) {
    SCOPED_TRACE(std::to_string(rows.size()) + " entries");
    std::string list;
    for (const Row& row : rows)
      list += row.text + "\r\n";
    write("list.txt", list);
    const Outcome checked = run({.args = {"--check", "list.txt"}});
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out, japanese_line(rows.size(), 0, sizes_of(files_for(rows))));
  }
}

TEST_F(Check, LineOfTheLargestListFitsTheScreenInEitherLanguage) {
  // The most entries make the line 106 columns wide in English and 142 in Japanese: on MS-DOS it
  // is broken between its parts, as a warning is between words.
  write("list.txt", list_of(65534));
  const std::vector<std::size_t> sizes = sizes_of(files_for(std::vector<Row>(65534, {"10.0.0.1", "0A000001"})));
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::string line;
  };
  const Case cases[] = {{"English", english, result_line(65534, 0, sizes)}, {"Japanese", {}, japanese_line(65534, 0, sizes)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome checked = run({.args = {"--check", "list.txt"}, .env = c.env});
    EXPECT_EQ(checked.status, 0);
    EXPECT_EQ(checked.out, c.line);
    for (std::size_t start = 0, end = 0; start < checked.out.size(); start = end + line_end().size()) {
      end = checked.out.find(line_end(), start);
      EXPECT_LE(end - start, on_dos() ? 79U : 142U) << checked.out.substr(start, end - start);
    }
    EXPECT_EQ(checked.out.find(line_end()) != checked.out.size() - line_end().size(), on_dos()) << checked.out;
  }
  expect_no_outputs();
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
      {.name = "the list is an output", .args = {"ip.lst"}, .input = "", .sub = ""},
      {.name = "standard input is an output", .args = {"-"}, .input = "ip.lst", .sub = ""},
      {.name = "the list is an output in the folder of -C", .args = {"-C", "SUB", sub_list}, .input = "", .sub = "SUB"},
  };
  if (!on_dos())
    cases.push_back({.name = "the list is a link to an output", .args = {"linked.txt"}, .input = "", .sub = ""});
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
      {.name = "a clean list", .args = {"clean.txt"}, .checked = 0, .ran = 0},
      {.name = "a list with a warning", .args = {"typo.txt"}, .checked = 1, .ran = 0},
      {.name = "a list that cannot be opened", .args = {"missing.txt"}, .checked = 2, .ran = 1},
      {.name = "a list that is an output", .args = {"ip.lst"}, .checked = 2, .ran = 1},
      {.name = "a folder of -C that is none", .args = {"-C", "nowhere", "clean.txt"}, .checked = 2, .ran = 1},
      {.name = "no list", .args = {}, .checked = 2, .ran = 1},
      {.name = "an option refused", .args = {"clean.txt", "--frobnicate"}, .checked = 2, .ran = 1},
      {.name = "-C without its folder", .args = {"clean.txt", "-C"}, .checked = 2, .ran = 1},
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
