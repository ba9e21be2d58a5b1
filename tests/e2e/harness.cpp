// The case's folder and the tool under test: which build it is, how it is named on a command
// line, and what it says on every run.

#include "harness.h"

#include "launch.h"
#include "under_test.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vornak_test {

std::string binary() {
  return VORNAK_TEST_BINARY;
}

std::string launcher() {
  return VORNAK_TEST_LAUNCHER;
}

std::filesystem::path as_made(const std::filesystem::path& folder, const std::string& name) {
  // A file that MS-DOS created shows on the host in capitals.
  if (std::strcmp(VORNAK_TEST_PLATFORM, "dos") == 0 && !std::filesystem::exists(std::filesystem::symlink_status(folder / name))) {
    std::string upper = name;
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folder / upper;
  }
  return folder / name;
}

std::string caseless(std::string name) {
  if (std::strcmp(VORNAK_TEST_PLATFORM, "dos") == 0) {
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

void ToolTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vornak-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir = pattern;
}

void ToolTest::TearDown() {
  if (HasFailure())
    std::printf("case folder kept: %s\n", dir.c_str());
  else
    std::filesystem::remove_all(dir);
}

bool ToolTest::on_windows() {
  return std::strcmp(VORNAK_TEST_PLATFORM, "windows") == 0;
}

bool ToolTest::on_dos() {
  return std::strcmp(VORNAK_TEST_PLATFORM, "dos") == 0;
}

std::string ToolTest::tool_command(const std::vector<std::string>& args) {
  std::string command = launched() ? launcher() + " " + binary() : binary();
  for (const std::string& arg : args)
    command += " '" + arg + "'";
  return command;
}

std::string ToolTest::binary_path() {
  return binary();
}

bool ToolTest::launched() {
  return !launcher().empty();
}

std::string windows_command(const std::vector<std::string>& args) {
  // Wine shows the host's root as drive Z:.
  std::string command = "Z:" + std::string(VORNAK_TEST_BINARY);
  for (char& c : command)
    c = c == '/' ? '\\' : c;
  for (const std::string& arg : args)
    command += " " + arg;
  return command;
}

const std::vector<std::string> outputs = {"ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"};
const std::vector<std::string> slots = {"Win32", "Win16", "Mac", "Java,X"};
const std::string success = "設定ファイルは正常に作成されました";

std::string line_end() {
  return std::strcmp(VORNAK_TEST_PLATFORM, "linux") == 0 ? "\n" : "\r\n";
}

std::string lines(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\r\n") == 0) {
      out += line_end();
      ++at;
    } else {
      out += text[at];
    }
  }
  return out;
}

std::string said(const std::string& utf8) {
  return banner() + shift_jis(utf8) + line_end();
}

std::string version() {
  return VORNAK_TEST_VERSION;
}

std::string banner_title() {
  // The date is written in the tool itself; the version comes from the build.
  return "VORNAK.EXE Ver" + version() + " 1998/07/20";
}

std::string banner() {
  return lines(banner_title() + "\r\n"
               "Tesmora Command line edition.\r\n"
               "Written by the vornak authors.\r\n"
               "Web: " VORNAK_HOMEPAGE "\r\n"
               "Mail: " VORNAK_MAIL "\r\n"
               "\r\n");
}

}  // namespace vornak_test
