// VORNAK.EXE's own cases under DOSBox: how DOS hands it its argument, names a file, refuses a
// write and fills a disk. The cases shared with the other builds are in e2e/run_test.cpp.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../e2e/harness.h"
#include "launch.h"

namespace vornak_test {
namespace {

/// The four outputs as DOS spells them on a FAT disk, in the order of `outputs`.
const std::vector<std::string> dos_names = {"IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"};

/// Files of a FAT image: name and contents, in the order they are copied onto it.
using Contents = std::vector<std::pair<std::string, std::string>>;

/// "old <name>" for each output, as DOS spells it.
Contents old_outputs() {
  Contents old;
  for (const auto& name : dos_names)
    old.emplace_back(name, "old " + name);
  return old;
}

/// The setup files for a list of 192.168.0.255 and 10.0.0.255.
Files two_entries() {
  return files_for({{"192.168.0.255", "C0A800FF"}, {"10.0.0.255", "0A0000FF"}});
}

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

class Dos : public ToolTest {
 protected:
  /// A FAT floppy image of `kibibytes` in the case's folder, holding `files` in this order.
  std::string floppy(int kibibytes, const Contents& files) {
    const std::string image = (dir / "floppy.img").string();
    std::filesystem::remove(image);
    const std::string make = std::string(VORNAK_MKFS_FAT) + " -C " + image + " " + std::to_string(kibibytes) + " >/dev/null";
    EXPECT_EQ(std::system(make.c_str()), 0);
    for (const auto& [name, contents] : files)
      put_on(image, name, contents);
    return image;
  }

  /// Copies a file of `contents` onto the image as `name`.
  void put_on(const std::string& image, const std::string& name, const std::string& contents) {
    write("host.tmp", contents);
    const std::string copy = std::string(VORNAK_MCOPY) + " -i " + image + " " + (dir / "host.tmp").string() + " '::" + name + "'";
    EXPECT_EQ(std::system(copy.c_str()), 0);
    std::filesystem::remove(dir / "host.tmp");
  }

  /// The environment of a run from drive A:, the image.
  static std::vector<std::string> on_floppy(const std::string& image) {
    return {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"};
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
    const std::string copy = std::string(VORNAK_MCOPY) + " -n -i " + image + " '::" + name + "' " + out + " 2>/dev/null";
    if (std::system(copy.c_str()) != 0)
      return "(missing)";
    const std::string contents = read("floppy.out");
    std::remove(out.c_str());
    return contents;
  }

  /// Expects each of `files` on the image, byte for byte.
  void expect_on_floppy(const std::string& image, const Contents& files) {
    for (const auto& [name, contents] : files)
      EXPECT_EQ(read_floppy(image, name), contents) << name;
  }

  /// Expects the four setup files on the image.
  void expect_files_on_floppy(const std::string& image, const Files& files) {
    expect_on_floppy(image, {{"IPMSG32.REG", files.win32}, {"IPMSG16.REG", files.win16}, {"IP_BCAST", files.mac}, {"IP.LST", files.javax}});
  }

  /// Runs the test build VORNAK-F.EXE, which fails the call that VORNAK_FAIL_CALL names.
  Outcome run_with_faults(const Launch& launch) {
    Launch through = launch;
    through.args.insert(through.args.begin(), VORNAK_DOS_FAULTS);
    return run_program(VORNAK_TEST_LAUNCHER, through);
  }
};

/// The names on the floppy image, sorted, as mdir shows them in short form.
std::vector<std::string> names_on(const std::string& image) {
  std::vector<std::string> names;
  const std::string listing = output_of(std::string(VORNAK_MDIR) + " -a -b -i " + image + " ::");
  for (std::size_t at = 0; at < listing.size();) {
    const std::size_t end = listing.find('\n', at);
    std::string name = listing.substr(at, end - at);
    if (name.starts_with("::/"))
      names.push_back(name.substr(3));
    at = end == std::string::npos ? listing.size() : end + 1;
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// `names`, sorted.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

/// The attribute letters that mattrib shows for `name` on the image, such as "A  SH".
std::string attributes_on(const std::string& image, const std::string& name) {
  const std::string line = output_of(std::string(VORNAK_MATTRIB) + " -i " + image + " '::" + name + "'");
  const std::size_t end = line.find("::");
  return end == std::string::npos ? "(missing)" : line.substr(0, end);
}

/// The bytes the image has free, as mdir counts them.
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

TEST_F(Dos, ArgumentIsSplitAndExpandedAsTheDosStartUpCodeDid) {
  write("list.txt", "1.2.3.4\r\n");
  const Outcome quoted = run({.args = {"\"list.txt\"", "other"}});
  EXPECT_EQ(quoted.status, 0);
  EXPECT_EQ(quoted.out, said(success));
  EXPECT_EQ(read("ip.lst"), "255.255.255.255,1.2.3.4\r\n");

  // On a FAT disk, find-first gives the names in the order they were written: L2 before L1.
  const std::string image = floppy(1440, {{"L2.TXT", "2.2.2.2\r\n"}, {"L1.TXT", "1.1.1.1\r\n"}, {"M1.TXT", "3.3.3.3\r\n"}});
  const Outcome wildcard = run({.args = {"L*.TXT"}, .env = on_floppy(image)});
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
  for (std::string list : spellings) {
    if (list.starts_with("C:"))
      list = "A:" + list.substr(6);
    SCOPED_TRACE("FAT disk: " + list);
    const std::string image = floppy(1440, old_outputs());
    const Outcome outcome = run({.args = {list}, .env = on_floppy(image)});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("入力ファイルと出力ファイルが同じです"));
    expect_on_floppy(image, old_outputs());
    expect_disk_sound(image);
  }
}

TEST_F(Dos, StandardOutputIntoAnOutputOrTheListIsRefusedBeforeTheBanner) {
  // The refusal goes to standard error alone, which DOSBox keeps on its own screen: the file
  // standard output goes to gets nothing from the run.
  for (const bool fat : {false, true}) {
    for (const std::string redirection : {">", ">>"}) {
      for (std::size_t slot = 0; slot < dos_names.size(); ++slot) {
        SCOPED_TRACE((fat ? "FAT disk: " : "host folder: ") + redirection + dos_names[slot]);
        Contents old = old_outputs();
        old.emplace_back("LIST.TXT", "1.2.3.4\r\n");
        std::vector<std::string> env = {"VORNAK_DOS_STDOUT=" + redirection + dos_names[slot]};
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
        // ">" has the shell empty the file before the run starts; ">>" leaves it as it was.
        for (const auto& [name, contents] : old) {
          const std::string now = fat ? read_floppy(image, name) : read(name);
          EXPECT_EQ(now, name == dos_names[slot] && redirection == ">" ? "" : contents) << name;
        }
        // Only after ">>": DOSBox's shell loses the old cluster of any file it empties for a
        // program's redirected output, whatever the program.
        if (fat && redirection == ">>")
          expect_disk_sound(image);
      }
    }
  }
  // Appended to the list, the banner would become part of it.
  write("LIST.TXT", "1.2.3.4\r\n");
  const Outcome appended = run({.args = {"LIST.TXT"}, .env = {"VORNAK_DOS_STDOUT=>>LIST.TXT"}});
  EXPECT_EQ(appended.status, 1);
  EXPECT_EQ(read("LIST.TXT"), "1.2.3.4\r\n");
}

TEST_F(Dos, ReadOnlyOutputOnAFatDiskStopsTheRunBeforeAnythingIsEmptied) {
  // The DOS read-only attribute on a FAT disk binds every user, root included.
  const std::string image = floppy(1440, {{"LIST.TXT", "1.2.3.4\r\n"}, {"IPMSG16.REG", "old ipmsg16.reg"}});
  const std::string attrib = std::string(VORNAK_MATTRIB) + " -i " + image + " +r ::IPMSG16.REG";
  ASSERT_EQ(std::system(attrib.c_str()), 0);
  const Outcome outcome = run({.args = {"LIST.TXT"}, .env = on_floppy(image)});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("Win16用出力ファイルをオープンできません"));
  // The Win32 script did not exist: the run made it only to hold it, and removed it again.
  EXPECT_EQ(names_on(image), sorted({"LIST.TXT", "IPMSG16.REG"}));
  EXPECT_EQ(read_floppy(image, "IPMSG16.REG"), "old ipmsg16.reg");
  expect_disk_sound(image);
}

TEST_F(Dos, ReadOnlyOutputOnAHostFolderStopsTheRunBeforeAnythingIsEmptied) {
  // DOSBox takes the attribute from the mode bits, which bind root not at all.
  if (geteuid() == 0)
    GTEST_SKIP() << "root may write a file without write permission; the FAT case binds root";
  write("list.txt", "1.2.3.4\r\n");
  write("ipmsg16.reg", "old ipmsg16.reg");
  ASSERT_EQ(chmod((dir / "ipmsg16.reg").c_str(), 0444), 0);
  const Outcome host = run({.args = {"list.txt"}});
  EXPECT_EQ(host.status, 1);
  EXPECT_EQ(host.out, said("Win16用出力ファイルをオープンできません"));
  EXPECT_EQ(read("ipmsg16.reg"), "old ipmsg16.reg");
  EXPECT_EQ(strays({"list.txt", "ipmsg16.reg"}), std::vector<std::string>{});
}

/// True when the run ended with the write failure of one of the outputs, whichever output's buffer went out first.
bool says_an_output_failed(const Outcome& outcome) {
  for (const auto& slot : slots) {
    if (outcome.out == said(slot + "用出力ファイルに書き込めません"))
      return true;
  }
  return false;
}

TEST_F(Dos, DiskThatFillsMidRunKeepsEveryOldFileAndTheDiskSound) {
  // 3000 entries make some 400 KB of files; a 160 KB floppy fills long before.
  write("list.txt", list_of(3000));
  const std::string image = floppy(160, old_outputs());
  const Outcome outcome = run({.args = {"C:\\LIST.TXT"}, .env = on_floppy(image)});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(says_an_output_failed(outcome)) << outcome.out;
  expect_on_floppy(image, old_outputs());
  EXPECT_EQ(names_on(image), sorted(dos_names));
  expect_disk_sound(image);
}

TEST_F(Dos, DiskWithNoFreeClusterKeepsEveryOldFileAndTheDiskSound) {
  // The first write into a new file finds no cluster free: DOSBox's FAT driver would link one
  // that another file holds, so the run must not make that write at all.
  write("list.txt", "192.168.0.255\r\n10.0.0.255\r\n");
  Contents old = old_outputs();
  std::string image = floppy(160, old);
  const long room = free_bytes(image);
  ASSERT_GT(room, 0);
  old.emplace_back("FILL.DAT", std::string(static_cast<std::size_t>(room), 'f'));
  put_on(image, "FILL.DAT", old.back().second);
  ASSERT_EQ(free_bytes(image), 0);
  const Outcome outcome = run({.args = {"C:\\LIST.TXT"}, .env = on_floppy(image)});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(says_an_output_failed(outcome)) << outcome.out;
  expect_on_floppy(image, old);
  EXPECT_EQ(names_on(image), sorted({"IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST", "FILL.DAT"}));
  expect_disk_sound(image);
}

TEST_F(Dos, ShorterListOnAFatDiskLeavesNoOldTail) {
  // The old files are longer than the new ones: on FAT a write of no bytes at a position does
  // not end a file there, so only new files can be trusted to end where they should.
  const std::string image = floppy(1440, {{"OLD.TXT", numbered_list("172.16", 200)}, {"NEW.TXT", "10.0.0.255\r\n"}});
  ASSERT_EQ(run({.args = {"OLD.TXT"}, .env = on_floppy(image)}).status, 0);
  const Outcome outcome = run({.args = {"NEW.TXT"}, .env = on_floppy(image)});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  expect_files_on_floppy(image, files_for({{"10.0.0.255", "0A0000FF"}}));
  EXPECT_EQ(names_on(image), sorted({"OLD.TXT", "NEW.TXT", "IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"}));
  expect_disk_sound(image);
}

TEST_F(Dos, FilesNamedLikeTheRunsOwnAreLeftAsTheyWere) {
  // The names the run would give a new file or an old one set aside: it takes the next free one.
  const Contents users = {
      {"IPMSG32.$00", "user's ipmsg32.$00"}, {"IPMSG32.~00", "user's ipmsg32.~00"}, {"IP_BCAST.$00", "user's ip_bcast.$00"}, {"IP.~00", "user's ip.~00"}};
  std::vector<std::string> expected = {"LIST.TXT"};
  for (const auto& [name, contents] : users)
    expected.push_back(name);
  expected.insert(expected.end(), dos_names.begin(), dos_names.end());
  for (const bool fat : {false, true}) {
    SCOPED_TRACE(fat ? "FAT disk" : "host folder");
    Contents old = old_outputs();
    old.insert(old.end(), users.begin(), users.end());
    old.emplace_back("LIST.TXT", "192.168.0.255\r\n10.0.0.255\r\n");
    std::string image;
    if (fat) {
      image = floppy(1440, old);
    } else {
      for (const auto& [name, contents] : old)
        write(name, contents);
    }
    const Outcome outcome = run({.args = {"LIST.TXT"}, .env = fat ? on_floppy(image) : std::vector<std::string>{}});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, said(success));
    if (fat) {
      expect_files_on_floppy(image, two_entries());
      expect_on_floppy(image, users);
      EXPECT_EQ(names_on(image), sorted(expected));
      expect_disk_sound(image);
      continue;
    }
    expect_files(two_entries());
    for (const auto& [name, contents] : users)
      EXPECT_EQ(read(name), contents) << name;
    EXPECT_EQ(strays(expected), std::vector<std::string>{});
  }
}

TEST_F(Dos, HiddenAndSystemAttributesOfAnOldOutputAreKeptOnAFatDisk) {
  // DOSBox's drives of a host folder keep neither attribute, so only a FAT disk can show them.
  const std::string image = floppy(1440, old_outputs());
  put_on(image, "LIST.TXT", "192.168.0.255\r\n10.0.0.255\r\n");
  for (const auto& [name, change] : std::vector<std::pair<std::string, std::string>>{{"IPMSG32.REG", "+h"}, {"IPMSG16.REG", "+s"}, {"IP_BCAST", "+h +s"}}) {
    const std::string attrib = std::string(VORNAK_MATTRIB) + " -i " + image + " " + change + " ::" + name;
    ASSERT_EQ(std::system(attrib.c_str()), 0);
  }
  std::vector<std::string> before;
  for (const auto& name : dos_names)
    before.push_back(attributes_on(image, name));
  const Outcome outcome = run({.args = {"LIST.TXT"}, .env = on_floppy(image)});
  EXPECT_EQ(outcome.status, 0);
  expect_files_on_floppy(image, two_entries());
  for (std::size_t slot = 0; slot < dos_names.size(); ++slot)
    EXPECT_EQ(attributes_on(image, dos_names[slot]), before[slot]) << dos_names[slot];
  EXPECT_EQ(names_on(image), sorted({"LIST.TXT", "IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"}));
  expect_disk_sound(image);
}

/// What a run of the test build that failed one call must leave: the old files and nothing
/// else when it failed (no file at all where there were none), the new ones when it succeeded.
/// An old file set aside that could not be removed once every new one was in place stays
/// beside them.
class DosFaults : public Dos {
 protected:
  /// Fails each call of a run in turn, from the first until the run makes no more, on the FAT image (`fat`) or in the case's folder, over four old files (`old_files`) or none.
  void fail_each_call(bool fat, bool old_files) {
    const std::string list = "192.168.0.255\r\n10.0.0.255\r\n";
    write("list.txt", list);
    const std::vector<std::string> all = {"LIST.TXT", "IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"};
    const std::vector<std::string> before = old_files ? all : std::vector<std::string>{"LIST.TXT"};
    unsigned failed_runs = 0;
    for (unsigned call = 1;; ++call) {
      ASSERT_LT(call, 400U) << "the seam never ran out of calls";
      std::string image;
      std::vector<std::string> env = {"VORNAK_FAIL_CALL=" + std::to_string(call)};
      if (fat) {
        image = floppy(360, old_files ? old_outputs() : Contents{});
        put_on(image, "LIST.TXT", list);
        env.insert(env.end(), {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_SETUP=a:"});
      } else {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
          if (entry.path().filename() != "list.txt")
            std::filesystem::remove(entry.path());
        }
        if (old_files)
          write_old_outputs();
      }
      const Outcome outcome = run_with_faults({.args = {"LIST.TXT"}, .env = env});
      const std::string name = faulted_call(outcome);
      SCOPED_TRACE("call " + std::to_string(call) + " (" + name + ")");
      if (fat)
        expect_disk_sound(image);
      const bool failed = outcome.status != 0;
      failed_runs += failed ? 1 : 0;
      if (failed) {
        EXPECT_FALSE(name.empty()) << "an ordinary run failed";
        if (fat && old_files)
          expect_on_floppy(image, old_outputs());
        if (!fat && old_files)
          expect_old_outputs();
      } else if (fat) {
        expect_files_on_floppy(image, two_entries());
      } else {
        expect_files(two_entries());
      }
      if (failed || name != "remove") {
        const std::vector<std::string> names = failed ? before : all;
        EXPECT_EQ(fat ? names_on(image) : strays(names), fat ? sorted(names) : std::vector<std::string>{});
      }
      if (name.empty() || HasFatalFailure())
        break;
    }
    EXPECT_GT(failed_runs, 20U);
  }
};

TEST_F(DosFaults, EachFailedCallOnAHostFolderLeavesTheOldFilesOrTheNewOnes) {
  fail_each_call(false, true);
}

TEST_F(DosFaults, EachFailedCallOnAHostFolderWithNoOldFilesLeavesNoneOrTheNewOnes) {
  fail_each_call(false, false);
}

TEST_F(DosFaults, EachFailedCallOnAFatDiskLeavesTheOldFilesOrTheNewOnesAndTheDiskSound) {
  fail_each_call(true, true);
}

TEST_F(DosFaults, EachFailedCallOnAFatDiskWithNoOldFilesLeavesNoneOrTheNewOnesAndTheDiskSound) {
  fail_each_call(true, false);
}

}  // namespace
}  // namespace vornak_test
