#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornak_test {

/// How to start one run of the tool.
struct Launch {
  std::vector<std::string> args = {};  ///< after the program's name
  std::vector<std::string> env = {};   ///< NAME=VALUE, on top of an environment without locale settings
  long file_size_limit = -1;      ///< RLIMIT_FSIZE in bytes, with SIGXFSZ ignored; -1 for none
  std::string stdout_path = {};        ///< where standard output goes; empty for a file in the folder
  bool append_stdout = false;     ///< standard output appends to `stdout_path`, as `>>` does
  bool close_stdout = false;      ///< start with standard output closed
  bool unread_stdout = false;     ///< standard output a pipe whose reading end is closed
  std::string stdin_path = "/dev/null";  ///< where standard input comes from
  std::string subfolder = {};     ///< run in this folder below the case's folder
};

/// A run that has been started and not yet waited for.
struct Started {
  int pid = -1;
  Launch launch;
  std::string program;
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

/// A fresh temporary folder for each case, removed afterwards unless the case failed.
class ToolTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Runs the tool in the case's folder.
  Outcome run(const Launch& launch);

  /// Runs `program` (looked up in PATH) with `launch.args` in the case's folder.
  Outcome run_program(const std::string& program, const Launch& launch);

  /// Starts the tool in the case's folder without waiting for it.
  Started start(const Launch& launch);

  /// Starts `program` in the case's folder without waiting for it.
  Started start_program(const std::string& program, const Launch& launch);

  /// Waits for a started run and gathers what it left.
  Outcome wait(const Started& started);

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

  std::filesystem::path dir;
};

/// The bytes that `hex` spells, two digits a byte, blanks ignored.
std::string bytes(const std::string& hex);

/// `text` converted by the C library's iconv from one encoding to another.
std::string convert(const std::string& text, const char* from, const char* to);

/// `utf8` in Shift_JIS, converted by the C library, as a test's own reference.
std::string shift_jis(const std::string& utf8);

/// The banner as standard output shows it, every line in CR LF.
std::string banner();

}  // namespace vornak_test
