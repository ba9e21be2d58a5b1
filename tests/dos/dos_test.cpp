// VORNAK.EXE's own cases under DOSBox: how DOS hands it its argument, names a file, refuses a
// write and fills a disk. The cases shared with the other builds are in e2e/run_test.cpp.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../e2e/harness.h"

namespace vornak_test {
namespace {

const std::vector<std::string> outputs = {"ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"};

std::string said(const std::string& utf8) {
  return banner() + shift_jis(utf8) + "\r\n";
}

const std::string success = "設定ファイルは正常に作成されました";

class Dos : public ToolTest {
 protected:
  /// A FAT floppy image of `kibibytes` in the case's folder, holding `files` in this order.
  std::string floppy(int kibibytes, const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string image = (dir / "floppy.img").string();
    std::filesystem::remove(image);
    const std::string make = std::string(VORNAK_MKFS_FAT) + " -C " + image + " " + std::to_string(kibibytes) + " >/dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0);
    for (const auto& [name, contents] : files) {
      write("host.tmp", contents);
      const std::string copy = std::string(VORNAK_MCOPY) + " -i " + image + " " + (dir / "host.tmp").string() + " ::" + name;
      EXPECT_EQ(std::system(copy.c_str()), 0);
    }
    return image;
  }

  /// Expects the file system check to find nothing wrong on the image.
  void expect_disk_sound(const std::string& image) {
    const std::string check = std::string(VORNAK_FSCK_FAT) + " -n " + image + " >" + (dir / "fsck.log").string() + " 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << read("fsck.log");
  }

  /// A file of the floppy image, or "(missing)".
  std::string read_floppy(const std::string& image, const std::string& name) {
    const std::string out = (dir / "floppy.out").string();
    std::remove(out.c_str());
    const std::string copy = std::string(VORNAK_MCOPY) + " -n -i " + image + " ::" + name + " " + out + " 2>/dev/null";
    if (std::system(copy.c_str()) != 0)
      return "(missing)";
    const std::string contents = read("floppy.out");
    std::remove(out.c_str());
    return contents;
  }
};

TEST_F(Dos, ArgumentIsSplitAndExpandedAsTheDosStartUpCodeDid) {
  write("list.txt", "1.2.3.4\r\n");
  const Outcome quoted = run({.args = {"\"list.txt\"", "other"}});
  EXPECT_EQ(quoted.status, 0);
  EXPECT_EQ(quoted.out, said(success));
  EXPECT_EQ(read("ip.lst"), "255.255.255.255,1.2.3.4\r\n");

  // On a FAT disk, find-first gives the names in the order they were written: L2 before L1.
  const std::string image = floppy(1440, {{"L2.TXT", "2.2.2.2\r\n"}, {"L1.TXT", "1.1.1.1\r\n"}, {"M1.TXT", "3.3.3.3\r\n"}});
  const Outcome wildcard = run({.args = {"L*.TXT"}, .env = {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"}});
  EXPECT_EQ(wildcard.status, 0);
  EXPECT_EQ(read_floppy(image, "IP.LST"), "255.255.255.255,2.2.2.2\r\n");

  // No match passes the text on unchanged, and no such file opens.
  const Outcome none = run({.args = {"NONE*.TXT"}});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, said("入力ファイルをオープンできません"));
}

TEST_F(Dos, ListNamedAsAnOutputAnyWayIsRefused) {
  // Not among them: the folder reached through a second DOSBox mount of the same host folder,
  // which DOS has no means to tell from another folder (the README says so).
  const std::vector<std::string> spellings = {"IP.LST", "ip.lst", ".\\IP.LST", "C:\\SUB\\IP.LST", "IP_BCAST.",
                                              "IP_BCAS?", "IP.L*", "ipmsg32.reg"};
  // On a folder of the host.
  std::filesystem::create_directory(dir / "SUB");
  for (const std::string& list : spellings) {
    SCOPED_TRACE("host folder: " + list);
    for (const auto& name : outputs)
      write("SUB/" + name, "old " + name);
    const Outcome outcome = run({.args = {list}, .env = {"VORNAK_DOS_DRIVE_C=" + dir.string(), "VORNAK_DOS_DIR=SUB"}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("入力ファイルと出力ファイルが同じです"));
    for (const auto& name : outputs)
      EXPECT_EQ(read("SUB/" + name), "old " + name);
  }
  // On a FAT disk.
  std::vector<std::pair<std::string, std::string>> old;
  for (const char* name : {"IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"})
    old.emplace_back(name, std::string("old ") + name);
  for (std::string list : spellings) {
    if (list.starts_with("C:"))
      list = "A:" + list.substr(6);
    SCOPED_TRACE("FAT disk: " + list);
    const std::string image = floppy(1440, old);
    const Outcome outcome = run({.args = {list}, .env = {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"}});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("入力ファイルと出力ファイルが同じです"));
    for (const auto& [name, contents] : old)
      EXPECT_EQ(read_floppy(image, name), contents) << name;
    expect_disk_sound(image);
  }
}

TEST_F(Dos, StandardOutputIntoAnOutputOrTheListIsRefused) {
  const std::vector<std::string> names = {"IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"};
  const std::vector<std::string> slots = {"Win32", "Win16", "Mac", "Java,X"};
  for (const bool fat : {false, true}) {
    for (std::size_t slot = 0; slot < names.size(); ++slot) {
      SCOPED_TRACE((fat ? "FAT disk: >" : "host folder: >") + names[slot]);
      std::vector<std::pair<std::string, std::string>> old = {{"LIST.TXT", "1.2.3.4\r\n"}};
      for (const auto& name : names)
        old.emplace_back(name, "old " + name);
      std::vector<std::string> env = {"VORNAK_DOS_STDOUT=>" + names[slot]};
      std::string image;
      if (fat) {
        image = floppy(1440, old);
        env.insert(env.end(), {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"});
      } else {
        for (const auto& [name, contents] : old)
          write(name, contents);
      }
      const Outcome outcome = run({.args = {"LIST.TXT"}, .env = env});
      EXPECT_EQ(outcome.status, 1);
      // The shell emptied the file it sent standard output to; the run put its message there
      // and changed nothing else.
      for (std::size_t other = 0; other < names.size(); ++other) {
        const std::string contents = fat ? read_floppy(image, names[other]) : read(names[other]);
        EXPECT_EQ(contents, other == slot ? said(slots[slot] + "用出力ファイルをオープンできません") : "old " + names[other])
            << names[other];
      }
      // No disk check here: DOSBox's shell loses the old cluster of any file it empties for a
      // program's redirected output, whatever the program.
    }
  }
  // Appended to the list, the banner would become part of it: refused before the banner.
  write("LIST.TXT", "1.2.3.4\r\n");
  const Outcome appended = run({.args = {"LIST.TXT"}, .env = {"VORNAK_DOS_STDOUT=>>LIST.TXT"}});
  EXPECT_EQ(appended.status, 1);
  EXPECT_EQ(read("LIST.TXT"), "1.2.3.4\r\n");
}

TEST_F(Dos, ReadOnlyOutputStopsTheRunBeforeAnythingIsEmptied) {
  // The DOS read-only attribute on a FAT disk binds every user, root included.
  const std::string image = floppy(1440, {{"LIST.TXT", "1.2.3.4\r\n"}, {"IPMSG16.REG", "old ipmsg16.reg"}});
  const std::string attrib = std::string(VORNAK_MATTRIB) + " -i " + image + " +r ::IPMSG16.REG";
  ASSERT_EQ(std::system(attrib.c_str()), 0);
  const Outcome outcome = run({.args = {"LIST.TXT"}, .env = {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("Win16用出力ファイルをオープンできません"));
  // The Win32 script did not exist: the run made it only to hold it, and removed it again.
  EXPECT_EQ(read_floppy(image, "IPMSG32.REG"), "(missing)");
  EXPECT_EQ(read_floppy(image, "IPMSG16.REG"), "old ipmsg16.reg");
  EXPECT_EQ(read_floppy(image, "IP_BCAST"), "(missing)");
  EXPECT_EQ(read_floppy(image, "IP.LST"), "(missing)");
  expect_disk_sound(image);

  // On a folder of the host, DOSBox takes the attribute from the mode bits, which bind root not at all.
  if (geteuid() == 0)
    return;
  write("list.txt", "1.2.3.4\r\n");
  write("ipmsg16.reg", "old ipmsg16.reg");
  ASSERT_EQ(chmod((dir / "ipmsg16.reg").c_str(), 0444), 0);
  const Outcome host = run({.args = {"list.txt"}});
  EXPECT_EQ(host.status, 1);
  EXPECT_EQ(host.out, said("Win16用出力ファイルをオープンできません"));
  EXPECT_EQ(read("ipmsg16.reg"), "old ipmsg16.reg");
  EXPECT_FALSE(exists("ip_bcast"));
  EXPECT_FALSE(exists("ip.lst"));
}

/// The names on the floppy image, one a line, as mdir shows them in short form.
std::string names_on(const std::string& image) {
  const std::string command = std::string(VORNAK_MDIR) + " -b -i " + image + " ::";
  std::string names;
  if (FILE* listing = popen(command.c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, listing) != nullptr)
      names += line;
    pclose(listing);
  }
  return names;
}

TEST_F(Dos, DiskThatFillsMidRunKeepsEveryOldFileAndTheDiskSound) {
  // 3000 entries make some 400 KB of files; a 160 KB floppy fills long before.
  std::string list;
  for (int n = 0; n < 3000; ++n)
    list += "10.0.0.1\r\n";
  write("list.txt", list);
  const std::vector<std::pair<std::string, std::string>> old = {
      {"IPMSG32.REG", "old ipmsg32.reg"}, {"IPMSG16.REG", "old ipmsg16.reg"}, {"IP_BCAST", "old ip_bcast"}, {"IP.LST", "old ip.lst"}};
  const std::string image = floppy(160, old);
  const Outcome outcome = run({.args = {"C:\\LIST.TXT"}, .env = {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"}});
  EXPECT_EQ(outcome.status, 1);
  bool named = false;
  for (const char* slot : {"Win32", "Win16", "Mac", "Java,X"})
    named = named || outcome.out == said(std::string(slot) + "用出力ファイルに書き込めません");
  EXPECT_TRUE(named) << outcome.out;
  for (const auto& [name, contents] : old)
    EXPECT_EQ(read_floppy(image, name), contents) << name;
  EXPECT_EQ(names_on(image), "::/IPMSG32.REG\n::/IPMSG16.REG\n::/IP_BCAST\n::/IP.LST\n");
  expect_disk_sound(image);
}

TEST_F(Dos, ShorterListOnAFatDiskLeavesNoOldTail) {
  // The old files are longer than the new ones: on FAT a write of no bytes at a position does
  // not end a file there, so only new files can be trusted to end where they should.
  std::string old_list;
  for (int n = 0; n < 200; ++n)
    old_list += "172.16.0.255\r\n";
  const std::string image = floppy(1440, {{"OLD.TXT", old_list}, {"NEW.TXT", "10.0.0.255\r\n"}});
  const std::vector<std::string> env = {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"};
  ASSERT_EQ(run({.args = {"OLD.TXT"}, .env = env}).status, 0);
  const Outcome outcome = run({.args = {"NEW.TXT"}, .env = env});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  EXPECT_EQ(read_floppy(image, "IPMSG32.REG"),
            "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\HSTools\\IPMsg\\BroadCast\\0]\r\n\"\"=\"10.0.0.255\"\r\n");
  EXPECT_EQ(read_floppy(image, "IPMSG16.REG"), "REGEDIT\r\nHKEY_CLASSES_ROOT\\HSTools\\IPMsg\\BroadCast\\0 = 10.0.0.255\r\n");
  EXPECT_EQ(read_floppy(image, "IP_BCAST"), bytes("0002 FFFFFFFF 0A0000FF"));
  EXPECT_EQ(read_floppy(image, "IP.LST"), "255.255.255.255,10.0.0.255\r\n");
  EXPECT_EQ(names_on(image), "::/OLD.TXT\n::/NEW.TXT\n::/IPMSG32.REG\n::/IPMSG16.REG\n::/IP_BCAST\n::/IP.LST\n");
  expect_disk_sound(image);
}

}  // namespace
}  // namespace vornak_test
