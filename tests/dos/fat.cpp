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

/// A hard disk's geometry, as DOSBox reads it back from the partition table: 16 heads, 63
/// sectors a track, 40 cylinders, some 20 MB, enough clusters for FAT16.
constexpr unsigned heads = 16;
constexpr unsigned per_track = 63;
constexpr unsigned cylinders = 40;

/// The partition's place in an image that hard_disk() made: its first track is the partition table's.
const std::string partition_at = "@@" + std::to_string(per_track * 512);

/// The bytes of a partition table entry's cylinder, head and sector for sector `at`.
std::string chs(unsigned at) {
  const unsigned cylinder = at / (heads * per_track);
  return {static_cast<char>(at / per_track % heads), static_cast<char>((cylinder >> 2 & 0xC0) | (at % per_track + 1)),
          static_cast<char>(cylinder & 0xFF)};
}

/// `value` as four bytes, least significant first.
std::string dword(unsigned value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
}

}  // namespace

std::string hard_disk(const std::string& image, const Contents& files, const std::string& options) {
  const unsigned total = heads * per_track * cylinders;
  const unsigned size = total - per_track;
  {
    // One bootable FAT16 partition from the second track to the end.
    std::string table(512, '\0');
    const std::string entry = std::string(1, '\x80') + chs(per_track) + '\x06' + chs(total - 1) + dword(per_track) + dword(size);
    table.replace(0x1BE, entry.size(), entry);
    table[0x1FE] = '\x55';
    table[0x1FF] = '\xAA';
    std::ofstream out(image, std::ios::binary | std::ios::trunc);
    out << table;
    out.seekp(static_cast<std::streamoff>(total) * 512 - 1);
    out.put('\0');
    EXPECT_TRUE(out.good());
  }
  const std::string command = std::string(VORNAK_MKFS_FAT) + " -F 16 --offset=" + std::to_string(per_track) + " -h " +
                              std::to_string(per_track) + " -g " + std::to_string(heads) + "/" + std::to_string(per_track) + " " +
                              options + " " + image + " " + std::to_string(size / 2) + " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const std::string disk = image + partition_at;
  for (const auto& [name, contents] : files)
    put(disk, name, contents);
  return disk;
}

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
  // fsck.fat takes a file system alone: a hard disk's partition is checked from a copy.
  std::string checked = image;
  const std::size_t at = image.find("@@");
  if (at != std::string::npos) {
    checked = image.substr(0, at) + ".partition";
    std::ofstream(checked, std::ios::binary) << host_file(image.substr(0, at)).substr(std::stoul(image.substr(at + 2)));
  }
  const std::string log = checked + ".fsck";
  const std::string check = std::string(VORNAK_FSCK_FAT) + " -n " + checked + " >" + log + " 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << host_file(log);
  std::filesystem::remove(log);
  if (checked != image)
    std::filesystem::remove(checked);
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
