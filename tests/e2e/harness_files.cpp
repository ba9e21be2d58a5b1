// The case's folder and the four setup files: what a case writes there and reads back, and the
// bytes it expects of the tool.

#include "harness.h"

#include "under_test.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vornak_test {

void ToolTest::write(const std::string& name, const std::string& contents) {
  std::ofstream out(dir / name, std::ios::binary);
  out << contents;
  ASSERT_TRUE(out.good());
}

std::filesystem::path ToolTest::path_of(const std::string& name) {
  return as_made(dir, name);
}

std::string ToolTest::read(const std::string& name) {
  std::ifstream in(path_of(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool ToolTest::exists(const std::string& name) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path_of(name), error));
}

std::vector<std::string> ToolTest::strays(const std::vector<std::string>& expected, const std::string& sub) {
  const auto same = [](const std::string& a, const std::string& b) { return caseless(a) == caseless(b); };
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(sub.empty() ? dir : dir / sub)) {
    const std::string name = entry.path().filename().string();
    bool known = false;
    for (const auto& want : expected)
      known = known || same(name, want);
    if (!known)
      found.push_back(name);
  }
  return found;
}

void ToolTest::expect_files(const Files& files) {
  EXPECT_EQ(read("ipmsg32.reg"), files.win32);
  EXPECT_EQ(read("ipmsg16.reg"), files.win16);
  EXPECT_EQ(read("ip_bcast"), files.mac);
  EXPECT_EQ(read("ip.lst"), files.javax);
}

void ToolTest::expect_no_outputs() {
  for (const auto& name : outputs)
    EXPECT_FALSE(exists(name)) << name;
}

void ToolTest::write_old_outputs() {
  for (const auto& name : outputs)
    write(name, "old " + name);
}

int ToolTest::held_fifo(const std::string& name, const std::string& lines) {
  const std::string path = (dir / name).string();
  if (mkfifo(path.c_str(), 0644) != 0)
    return -1;
  // Open for reading too, so that neither the open nor the write waits for the run; the pipe
  // made large enough that the write does not wait either.
  const int fifo = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fifo < 0)
    return -1;
  const int size = static_cast<int>(lines.size());
  const bool room = fcntl(fifo, F_GETPIPE_SZ) >= size || fcntl(fifo, F_SETPIPE_SZ, size) >= size;
  if (!room || ::write(fifo, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) {
    close(fifo);
    return -1;
  }
  return fifo;
}

void ToolTest::expect_old_outputs(std::vector<std::string> others) {
  for (const auto& name : outputs)
    EXPECT_EQ(read(name), "old " + name);
  others.insert(others.end(), outputs.begin(), outputs.end());
  EXPECT_EQ(strays(others), std::vector<std::string>{});
}

Files files_for(const std::vector<Row>& rows) {
  Files files{"REGEDIT4\r\n", "REGEDIT\r\n", "", "255.255.255.255"};
  const unsigned count = static_cast<unsigned>(rows.size() + 1);
  files.mac = std::string{static_cast<char>(count / 256), static_cast<char>(count % 256)} + bytes("FFFFFFFF");
  for (std::size_t n = 0; n < rows.size(); ++n) {
    const Row& row = rows[n];
    files.win32 += "[HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\" + std::to_string(n) + "]\r\n" +
                   "\"\"=\"" + (row.value.empty() ? row.text : row.value) + "\"\r\n";
    files.win16 += "HKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\" + std::to_string(n) + " = " + row.text + "\r\n";
    files.mac += bytes(row.record);
    files.javax += "," + row.text;
  }
  files.javax += "\r\n";
  return files;
}

std::string list_of(unsigned count) {
  std::string list;
  for (unsigned n = 0; n < count; ++n)
    list += "10.0.0.1\r\n";
  return list;
}

std::string numbered_list(const std::string& prefix, unsigned count) {
  std::string list;
  for (unsigned n = 0; n < count; ++n)
    list += prefix + "." + std::to_string(n / 256) + "." + std::to_string(n % 256) + "\r\n";
  return list;
}

std::vector<Row> numbered_rows(const std::string& prefix, unsigned count) {
  unsigned first = 0, second = 0;
  std::sscanf(prefix.c_str(), "%u.%u", &first, &second);
  std::vector<Row> rows;
  for (unsigned n = 0; n < count; ++n) {
    char record[32];
    std::snprintf(record, sizeof record, "%02X%02X%02X%02X", first, second, n / 256, n % 256);
    rows.push_back({prefix + "." + std::to_string(n / 256) + "." + std::to_string(n % 256), record});
  }
  return rows;
}

}  // namespace vornak_test
