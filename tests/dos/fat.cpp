#include "fat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vornak_test::fat {

namespace {

/// The output of `command`, or what it printed before it failed.
std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
      text += line;
    pclose(pipe);
  }
  return text;
}

/// The contents of the host file at `path`.
std::string host_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

void make(const std::string& image, int kibibytes, const Contents& files, const std::string& options) {
  std::filesystem::remove(image);
  const std::string command =
      std::string(VORNAK_MKFS_FAT) + " " + options + " -C " + image + " " + std::to_string(kibibytes) + " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  for (const auto& [name, contents] : files)
    put(image, name, contents);
}

void put(const std::string& image, const std::string& name, const std::string& contents) {
  const std::string host = image + ".in";
  {
    std::ofstream out(host, std::ios::binary);
    out << contents;
    EXPECT_TRUE(out.good());
  }
  const std::string copy = std::string(VORNAK_MCOPY) + " -i " + image + " " + host + " '::" + dos_name(name) + "'";
  EXPECT_EQ(std::system(copy.c_str()), 0);
  std::filesystem::remove(host);
}

void make_folder(const std::string& image, const std::string& name) {
  const std::string command = std::string(VORNAK_MMD) + " -i " + image + " '::" + dos_name(name) + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

std::string read(const std::string& image, const std::string& name) {
  const std::string out = image + ".out";
  std::remove(out.c_str());
  const std::string copy = std::string(VORNAK_MCOPY) + " -n -i " + image + " '::" + dos_name(name) + "' " + out + " 2>/dev/null";
  if (std::system(copy.c_str()) != 0)
    return "(missing)";
  const std::string contents = host_file(out);
  std::remove(out.c_str());
  return contents;
}

std::vector<std::string> names(const std::string& image) {
  std::vector<std::string> found;
  const std::string listing = output_of(std::string(VORNAK_MDIR) + " -a -b -i " + image + " ::");
  for (std::size_t at = 0; at < listing.size();) {
    const std::size_t end = listing.find('\n', at);
    const std::string name = listing.substr(at, end - at);
    if (name.starts_with("::/"))
      found.push_back(name.substr(3));
    at = end == std::string::npos ? listing.size() : end + 1;
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool change_attributes(const std::string& image, const std::string& name, const std::string& change) {
  const std::string command = std::string(VORNAK_MATTRIB) + " -i " + image + " " + change + " '::" + dos_name(name) + "'";
  return std::system(command.c_str()) == 0;
}

std::string attributes(const std::string& image, const std::string& name) {
  const std::string line = output_of(std::string(VORNAK_MATTRIB) + " -i " + image + " '::" + dos_name(name) + "'");
  const std::size_t end = line.find("::");
  return end == std::string::npos ? "(missing)" : line.substr(0, end);
}

long free_bytes(const std::string& image) {
  const std::string listing = output_of(std::string(VORNAK_MDIR) + " -i " + image + " ::");
  const std::size_t end = listing.rfind(" bytes free");
  if (end == std::string::npos)
    return -1;
  std::size_t start = listing.rfind('\n', end);
  start = start == std::string::npos ? 0 : start + 1;
  std::string digits;
  for (std::size_t at = start; at < end; ++at) {
    if (std::isdigit(static_cast<unsigned char>(listing[at])))
      digits += listing[at];
  }
  return digits.empty() ? -1 : std::stol(digits);
}

void expect_sound(const std::string& image) {
  const std::string log = image + ".fsck";
  const std::string check = std::string(VORNAK_FSCK_FAT) + " -n " + image + " >" + log + " 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << host_file(log);
  std::filesystem::remove(log);
}

std::vector<std::string> drive_a(const std::string& image) {
  return {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"};
}

std::string dos_name(const std::string& name) {
  std::string upper = name;
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace vornak_test::fat
