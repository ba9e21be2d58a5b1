#pragma once

// The end-to-end cases' harness: each case in a fresh folder of its own, the tool under test run
// there as its platform runs it, and the files and streams it left compared with bytes the case
// spells itself.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "encodings.h"
#include "fault_sweep.h"

namespace vornak_test {

/// How to start one run of the tool.
struct Launch {
  std::vector<std::string> args = {};  ///< after the program's name
  std::vector<std::string> env = {};   ///< NAME=VALUE, on top of the platform's Japanese locale (ja_JP.SJIS on Linux) and no other locale setting
  long file_size_limit = -1;      ///< RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; -1 for none
  long stack_limit = -1;          ///< RLIMIT_STACK in bytes; -1 for none
  std::string stdout_path = {};        ///< where standard output goes; empty for a file in the folder
  bool close_stdout = false;      ///< start with standard output closed
  bool unread_stdout = false;     ///< standard output a pipe whose reading end is closed
  std::string stdin_path = "/dev/null";  ///< where standard input comes from
  std::string subfolder = {};     ///< run in this folder below the case's folder
};

/// A run that has been started and not yet waited for.
struct Started {
  int pid = -1;                ///< the process started: the tool, or its launcher
  Launch launch;               ///< how it was started
  std::string program;         ///< the program started, as named to execvpe
  std::string out_path = {};  ///< where its standard output goes, when the launch named no place
  std::string err_path = {};  ///< where its standard error goes, one file for each started run
};

/// What one run left behind besides its files.
struct Outcome {
  int status = -1;  ///< exit status, or -1 when it did not exit normally
  int signal = 0;   ///< the signal that ended it, or 0
  std::string out;  ///< standard output, byte for byte
  std::string err;  ///< standard error
};

/// One entry as the four files show it.
struct Row {
  std::string text;        ///< as ipmsg16.reg and ip.lst hold it
  std::string record;      ///< the Mac record, hex
  std::string value = {};  ///< as ipmsg32.reg holds it, where escaping changes it
};

/// The bytes of the four setup files.
struct Files {
  std::string win32;  ///< ipmsg32.reg
  std::string win16;  ///< ipmsg16.reg
  std::string mac;    ///< ip_bcast
  std::string javax;  ///< ip.lst
};

/// A fresh temporary folder for each case, removed afterwards unless the case failed.
class ToolTest : public testing::Test {
 protected:
  /// Makes the case's folder.
  void SetUp() override;
  /// Removes the case's folder, or names it when the case failed.
  void TearDown() override;

  /// Runs the tool in the case's folder.
  Outcome run(const Launch& launch);

  /// Runs the build with the test seam (vornak-faults) in the case's folder, through the launcher if there is one.
  Outcome run_faults(const Launch& launch);

  /// Runs the fault build with VORNAK_FAIL_CALL=1, 2, ... until the seam runs out of calls, expecting each run to leave the old files or the new ones, never a mix, and nothing of its own.
  void sweep_faults(const Sweep& sweep);

  /// Runs `program` (looked up in PATH) with `launch.args` in the case's folder.
  Outcome run_program(const std::string& program, const Launch& launch);

  /// Starts the tool in the case's folder without waiting for it.
  Started start(const Launch& launch);

  /// Starts `program` in the case's folder without waiting for it.
  Started start_program(const std::string& program, const Launch& launch);

  /// Waits for a started run and gathers what it left.
  Outcome wait(const Started& started);

  /// `launch` with the file `name` of the case's folder as standard input; under DOSBox, DOS's shell redirects it.
  Launch with_input(const std::string& name, Launch launch);

  /// Runs the tool on a list with `contents`, written to "list.txt" in the folder.
  Outcome run_on(const std::string& contents, std::vector<std::string> env = {});

  /// Writes `contents` to `name` in the folder.
  void write(const std::string& name, const std::string& contents);

  /// The contents of `name` in the folder.
  std::string read(const std::string& name);

  /// The path of `name` in the folder, as the platform under test spelled it when it made it.
  std::filesystem::path path_of(const std::string& name);

  /// Whether `name` exists in the folder.
  bool exists(const std::string& name);

  /// The names in the folder `sub` of the case's folder that are none of `expected` (compared without case on MS-DOS).
  std::vector<std::string> strays(const std::vector<std::string>& expected, const std::string& sub = "");

  /// Expects the four outputs in the folder to hold `files`, byte for byte.
  void expect_files(const Files& files);

  /// Expects none of the four outputs in the folder.
  void expect_no_outputs();

  /// Writes "old <name>" to each of the four outputs in the folder.
  void write_old_outputs();

  /// Makes the FIFO `name` in the folder, held open for reading and writing by the case with `lines` in it, so that a run on it takes them and then waits for more; its descriptor, -1 where that failed.
  int held_fifo(const std::string& name, const std::string& lines);

  /// Expects the four outputs as write_old_outputs() left them, and nothing else in the folder beside `others`.
  void expect_old_outputs(std::vector<std::string> others = {"list.txt"});

  /// A shell command that runs the tool, through its launcher if it has one, with `args`.
  static std::string tool_command(const std::vector<std::string>& args);

  /// True when the tool under test is a Windows program run through Wine.
  static bool on_windows();

  /// True when the tool under test is the MS-DOS program run through DOSBox.
  static bool on_dos();

  /// True when the tool runs under a launcher, Wine or DOSBox.
  static bool launched();

  /// The path of the tool's own binary.
  static std::string binary_path();

  /// The case's folder.
  std::filesystem::path dir;

 private:
  /// The outcome of `one_run`, made again where Wine ended it before the program had run.
  Outcome run_again_if_never_ran(const Launch& launch, const std::function<Outcome()>& one_run);
};

/// A command line for Wine's cmd that runs the tool with `args`, redirections among them: Wine
/// tells apart only the files that a Windows program opened, not those the host handed it.
std::string windows_command(const std::vector<std::string>& args);

/// The four outputs, in the order of their slots.
extern const std::vector<std::string> outputs;

/// What the failure messages call each slot, in the order of `outputs`.
extern const std::vector<std::string> slots;

/// The line end of the tool's standard output and standard error on the platform under test: LF on Linux, CR LF on Windows and MS-DOS.
std::string line_end();

/// `text`, whose lines end in CR LF, with the line ends the tool's standard streams use on the platform under test.
std::string lines(const std::string& text);

/// The message of a run that wrote its files, in UTF-8.
extern const std::string success;

/// Standard output of a run that ends with the message `utf8`, in Shift_JIS.
std::string said(const std::string& utf8);

/// The four files a run on a list of these entries must leave.
Files files_for(const std::vector<Row>& rows);

/// A list of `count` lines, each "10.0.0.1" in CR LF.
std::string list_of(unsigned count);

/// A list of `count` distinct addresses "<prefix>.<n / 256>.<n % 256>" in CR LF, `prefix` two numbers such as "10.0".
std::string numbered_list(const std::string& prefix, unsigned count);

/// The rows of numbered_list(prefix, count).
std::vector<Row> numbered_rows(const std::string& prefix, unsigned count);

/// How long a wait for a run's progress may take before the case fails: far beyond what any run needs, so that only a hang reaches it.
inline constexpr std::chrono::milliseconds patience{std::chrono::seconds{60}};

/// Polls `condition` until it holds or `timeout` has passed; whether it held at last.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = patience);

/// Waits until the file at `path` holds at least `size` bytes; false when it did not within `patience`.
bool holds_at_least(const std::string& path, std::uintmax_t size);

/// True while the started run has not ended; an ended one is left for ToolTest::wait() to gather.
bool still_running(const Started& started);

/// Waits until the started run has ended, without gathering it; false when it still ran after `timeout`.
bool ends_within(const Started& started, std::chrono::milliseconds timeout = patience);

/// True when the started process sleeps in the Linux system call `call` (a SYS_ number); where /proc cannot show the call, when it sleeps at all.
bool sleeps_in_call(const Started& started, long call);

/// The tool's version, as the build gives it.
std::string version();

/// The banner's first line, without its line end.
std::string banner_title();

/// The banner as standard output shows it, every line with the platform's line end.
std::string banner();

}  // namespace vornak_test
