// VORNAK.EXE's own cases under DOSBox: how DOS hands it its argument, names a file, refuses a
// write and fills a disk. The cases shared with the other builds are in e2e/, the fault sweep
// of VORNAK-F.EXE among them.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../e2e/harness.h"
#include "fat.h"

namespace vornak_test {
namespace {

/// The four outputs as DOS spells them on a FAT disk, in the order of `outputs`.
const std::vector<std::string> dos_names = {"IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"};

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

class Dos : public ToolTest {
 protected:
  /// A FAT floppy image of `kibibytes` in the case's folder, holding `files` in this order.
  std::string floppy(int kibibytes, const Contents& files) {
    const std::string image = (dir / "floppy.img").string();
    fat::make(image, kibibytes, files);
    return image;
  }

  /// Expects each of `files` on the image, byte for byte.
  static void expect_on_floppy(const std::string& image, const Contents& files) {
    for (const auto& [name, contents] : files)
      EXPECT_EQ(fat::read(image, name), contents) << name;
  }

  /// Expects the four setup files on the image.
  static void expect_files_on_floppy(const std::string& image, const Files& files) {
    expect_on_floppy(image, {{"IPMSG32.REG", files.win32}, {"IPMSG16.REG", files.win16}, {"IP_BCAST", files.mac}, {"IP.LST", files.javax}});
  }
};

/// `names`, sorted.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Dos, ArgumentIsSplitAndExpandedAsTheDosStartUpCodeDid) {
  write("list.txt", "1.2.3.4\r\n");
  const Outcome quoted = run({.args = {"\"list.txt\"", "other"}});
  EXPECT_EQ(quoted.status, 0);
  EXPECT_EQ(quoted.out, said(success));
  EXPECT_EQ(read("ip.lst"), "255.255.255.255,1.2.3.4\r\n");

  // On a FAT disk, find-first gives the names in the order they were written: L2 before L1.
  const std::string image = floppy(1440, {{"L2.TXT", "2.2.2.2\r\n"}, {"L1.TXT", "1.1.1.1\r\n"}, {"M1.TXT", "3.3.3.3\r\n"}});
  const Outcome wildcard = run({.args = {"L*.TXT"}, .env = fat::drive_a(image)});
  EXPECT_EQ(wildcard.status, 0);
  EXPECT_EQ(fat::read(image, "IP.LST"), "255.255.255.255,2.2.2.2\r\n");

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
    EXPECT_EQ(outcome.out, said("入力ファイルが出力先にもなっています"));
    for (const auto& name : outputs)
      EXPECT_EQ(read("SUB/" + name), "old " + name);
  }
  // On a FAT disk.
  for (std::string list : spellings) {
    if (list.starts_with("C:"))
      list = "A:" + list.substr(6);
    SCOPED_TRACE("FAT disk: " + list);
    const std::string image = floppy(1440, old_outputs());
    const Outcome outcome = run({.args = {list}, .env = fat::drive_a(image)});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, said("入力ファイルが出力先にもなっています"));
    expect_on_floppy(image, old_outputs());
    fat::expect_sound(image);
  }
}

TEST_F(Dos, ReadOnlyOutputOnAFatDiskStopsTheRunBeforeAnythingIsEmptied) {
  // The DOS read-only attribute on a FAT disk binds every user, root included.
  const std::string image = floppy(1440, {{"LIST.TXT", "1.2.3.4\r\n"}, {"IPMSG16.REG", "old ipmsg16.reg"}});
  ASSERT_TRUE(fat::change_attributes(image, "IPMSG16.REG", "+r"));
  const Outcome outcome = run({.args = {"LIST.TXT"}, .env = fat::drive_a(image)});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("Win16用出力ファイルをオープンできません"));
  // The Win32 script did not exist: the run made it only to hold it, and removed it again.
  EXPECT_EQ(fat::names(image), sorted({"LIST.TXT", "IPMSG16.REG"}));
  EXPECT_EQ(fat::read(image, "IPMSG16.REG"), "old ipmsg16.reg");
  fat::expect_sound(image);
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
    if (outcome.out == said(slot + " 用の出力ファイルに書き込めません"))
      return true;
  }
  return false;
}

TEST_F(Dos, DiskThatFillsMidRunKeepsEveryOldFileAndTheDiskSound) {
  // 3000 entries make some 400 KB of files; a 160 KB floppy fills long before.
  write("list.txt", list_of(3000));
  const std::string image = floppy(160, old_outputs());
  const Outcome outcome = run({.args = {"C:\\LIST.TXT"}, .env = fat::drive_a(image)});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(says_an_output_failed(outcome)) << outcome.out;
  expect_on_floppy(image, old_outputs());
  EXPECT_EQ(fat::names(image), sorted(dos_names));
  fat::expect_sound(image);
}

TEST_F(Dos, DiskWithNoFreeClusterKeepsEveryOldFileAndTheDiskSound) {
  // The first write into a new file finds no cluster free: DOSBox's FAT driver would link one
  // that another file holds, so the run must not make that write at all.
  write("list.txt", "192.168.0.255\r\n10.0.0.255\r\n");
  Contents old = old_outputs();
  std::string image = floppy(160, old);
  const long room = fat::free_bytes(image);
  ASSERT_GT(room, 0);
  old.emplace_back("FILL.DAT", std::string(static_cast<std::size_t>(room), 'f'));
  fat::put(image, "FILL.DAT", old.back().second);
  ASSERT_EQ(fat::free_bytes(image), 0);
  const Outcome outcome = run({.args = {"C:\\LIST.TXT"}, .env = fat::drive_a(image)});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(says_an_output_failed(outcome)) << outcome.out;
  expect_on_floppy(image, old);
  EXPECT_EQ(fat::names(image), sorted({"IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST", "FILL.DAT"}));
  fat::expect_sound(image);
}

/// A FAT floppy image of 160 KiB holding `files` and then one file that takes every free cluster; `files` gains it.
std::string full_floppy(const std::filesystem::path& dir, Contents& files) {
  const std::string image = (dir / "floppy.img").string();
  fat::make(image, 160, files);
  const long room = fat::free_bytes(image);
  EXPECT_GT(room, 0);
  files.emplace_back("FILL.DAT", std::string(static_cast<std::size_t>(room > 0 ? room : 0), 'f'));
  fat::put(image, "FILL.DAT", files.back().second);
  EXPECT_EQ(fat::free_bytes(image), 0);
  return image;
}

/// The names of `files`, as mdir sorts them.
std::vector<std::string> names_of(const Contents& files) {
  std::vector<std::string> names;
  for (const auto& [name, contents] : files)
    names.push_back(name);
  return sorted(names);
}

TEST_F(Dos, StandardOutputIntoAFileOnAFullDiskIsLostAndTheDiskStaysSound) {
  // DOSBox's FAT driver gives a file on a disk with no free cluster one that another file
  // holds, or a sector of the root directory: the run's own writes to standard output must not
  // reach it. Many small files put the root's sectors where such a write lands.
  write("list.txt", "192.168.0.255\r\n10.0.0.255\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool outputs_on_floppy;  ///< the run's directory is the full disk's, or a folder of the host
  };
  const Case cases[] = {
      {"a run in the full disk's directory", {"C:\\LIST.TXT"}, true},
      {"the help", {"--help"}, true},
      {"a run whose outputs go to a folder of the host", {"LIST.TXT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& name : strays({"list.txt"}))
      std::filesystem::remove_all(dir / name);
    Contents old = old_outputs();
    for (int user = 0; user < 40; ++user)
      old.emplace_back("USER" + std::to_string(user) + ".TXT", "user's file " + std::to_string(user));
    const std::string image = full_floppy(dir, old);
    std::vector<std::string> env = {"VORNAK_DOS_IMAGE=" + image, "VORNAK_DOS_STDOUT=>A:\\OUT.TXT"};
    if (c.outputs_on_floppy)
      env.emplace_back("VORNAK_DOS_SETUP=a:");
    const Outcome outcome = run({.args = c.args, .env = env});
    // Standard output was lost: the run goes on without it, and says so on the screen.
    EXPECT_EQ(outcome.status, 1);
    fat::expect_sound(image);
    expect_on_floppy(image, old);
    std::vector<std::string> expected = names_of(old);
    expected.push_back("OUT.TXT");
    EXPECT_EQ(fat::names(image), sorted(expected));
    EXPECT_EQ(fat::read(image, "OUT.TXT"), "");
    if (!c.outputs_on_floppy) {
      expect_files(two_entries());
      EXPECT_EQ(strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst", "floppy.img"}), std::vector<std::string>{});
    }
  }
}

/// A drive that a case mounts a FAT image as.
struct Drive {
  const char* name;
  bool hard_disk;     ///< a FAT16 partition of a hard disk image, rather than a floppy image
  const char* mount;  ///< DOSBox's mount of the image, behind its path; empty for A:, which the launcher mounts
  const char* letter;
};

/// A floppy disk as drive A: and as B:, a second floppy drive, and a hard disk.
const Drive drives[] = {
    {.name = "A:", .hard_disk = false, .mount = "", .letter = "a:"},
    {.name = "B:", .hard_disk = false, .mount = " -t floppy", .letter = "b:"},
    {.name = "a hard disk", .hard_disk = true, .mount = " -t hdd", .letter = "f:"},
};

/// `files` on a FAT image in the case's folder, with `options` for mkfs.fat, made as `drive` takes it; the image as fat:: takes it.
std::string image_for(const std::filesystem::path& dir, const Drive& drive, const Contents& files, const std::string& options) {
  const std::string image = (dir / (drive.hard_disk ? "disk.img" : "floppy.img")).string();
  if (drive.hard_disk)
    return fat::hard_disk(image, files, options);
  fat::make(image, 1440, files, options);
  return image;
}

/// The environment of a run from `drive`, the FAT image at `image`.
std::vector<std::string> on_drive(const Drive& drive, const std::string& image) {
  const std::string path = image.substr(0, image.find("@@"));
  if (drive.mount[0] == '\0')
    return fat::drive_a(path);
  return {std::string("VORNAK_DOS_MOUNT=imgmount ") + (drive.letter[0]) + " " + path + drive.mount, std::string("VORNAK_DOS_SETUP=") + drive.letter};
}

TEST_F(Dos, OutputNameThatALabelAlsoBearsIsRefusedBeforeAnyNameChangesOnEveryDrive) {
  // A volume label spelled as an output, "IP      LST", bears its name: DOSBox's FAT driver would
  // let IP.LST go aside and then give its name to no file, the new one or the old. DOSBox shows
  // the label to no search, so the run reads the root directory of the BIOS's disk that holds
  // the old file. Without the label the same disks are written. The test build says why.
  for (const Drive& drive : drives) {
    for (const bool labelled : {true, false}) {
      for (const bool old_files : {true, false}) {
        SCOPED_TRACE(std::string(drive.name) + (labelled ? ", labelled" : ", no label") + (old_files ? ", old files" : ", no old files"));
        Contents files = {{"LIST.TXT", "192.168.0.255\r\n10.0.0.255\r\n"}};
        if (old_files) {
          const Contents old = old_outputs();
          files.insert(files.end(), old.begin(), old.end());
        }
        const std::string image = image_for(dir, drive, files, labelled ? "-n 'IP      LST'" : "");
        std::vector<std::string> env = on_drive(drive, image);
        env.emplace_back("VORNAK_FAIL_CALL=0");
        const Outcome outcome = run_faults({.args = {"LIST.TXT"}, .env = env});
        if (labelled) {
          EXPECT_EQ(outcome.status, 1);
          EXPECT_EQ(outcome.out, said("Java,X用出力ファイルをオープンできません"));
          if (old_files) {
            EXPECT_EQ(outcome.err, "vornak: ip.lst: a volume label or a directory bears this name\r\n");
          }
          expect_on_floppy(image, files);
          EXPECT_EQ(fat::names(image), names_of(files));
        } else {
          EXPECT_EQ(outcome.status, 0);
          EXPECT_EQ(outcome.out, said(success));
          EXPECT_EQ(outcome.err, "");
          expect_files_on_floppy(image, two_entries());
        }
        fat::expect_sound(image);
      }
    }
  }
}

TEST_F(Dos, OutputWhoseLabelNothingShowsIsRefusedBeforeAnyNameChanges) {
  // DOSBox gives the BIOS the floppy image mounted last, B:'s, as its disk 0: the root of A:,
  // whose label bears IP.LST, is read by no means, and no old file goes aside that might stay
  // there. The first output in that root stops the run.
  Contents files = old_outputs();
  files.emplace_back("LIST.TXT", "192.168.0.255\r\n10.0.0.255\r\n");
  const std::string image = (dir / "floppy.img").string();
  fat::make(image, 1440, files, "-n 'IP      LST'");
  const std::string second = (dir / "second.img").string();
  fat::make(second, 1440, {{"IPMSG32.REG", "another disk's ipmsg32.reg"}});
  std::vector<std::string> env = fat::drive_a(image);
  env.insert(env.end(), {"VORNAK_DOS_MOUNT=imgmount b " + second + " -t floppy", "VORNAK_FAIL_CALL=0"});
  const Outcome outcome = run_faults({.args = {"LIST.TXT"}, .env = env});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("Win32用出力ファイルをオープンできません"));
  EXPECT_EQ(outcome.err, "vornak: ipmsg32.reg: cannot tell whether a volume label bears this name\r\n");
  expect_on_floppy(image, files);
  EXPECT_EQ(fat::names(image), names_of(files));
  fat::expect_sound(image);
}

TEST_F(Dos, DirectoryOfDashCTooLongForDosIsRefusedBeforeAnythingIsWritten) {
  // 74 bytes behind C:\: DOSBox would change to it, then open no file there, each name in it
  // longer than a DOS path; DOS keeps 63 bytes of a current directory.
  const std::string deep = "DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\DIRECTRY\\AB";
  ASSERT_EQ(deep.size(), 74U);
  std::string host = deep;
  std::replace(host.begin(), host.end(), '\\', '/');
  std::filesystem::create_directories(dir / host);
  write("LIST.TXT", "10.0.0.255\r\n");
  write_old_outputs();
  const Outcome outcome = run_faults({.args = {"-C", deep, "LIST.TXT"}, .env = {"VORNAK_FAIL_CALL=0"}});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said("-C で指定したディレクトリに移動できません"));
  // Broken at blanks within 79 columns, as every line of standard error.
  EXPECT_EQ(outcome.err, "vornak:\r\n" + deep + ": the\r\npath is too long for DOS\r\n");
  expect_old_outputs({"LIST.TXT", "DIRECTRY"});
  EXPECT_EQ(strays({}, host), std::vector<std::string>{});
}

TEST_F(Dos, DirectoryThatCannotBeGivenBackToTheShellFailsTheRun) {
  // The last call of a run gives the shell its directory back: the highest call that the seam
  // fails. The new files are in place, and the shell is left in the folder of -C.
  std::filesystem::create_directory(dir / "OUT");
  write("LIST.TXT", "192.168.0.255\r\n10.0.0.255\r\n");
  const auto run_failing = [&](unsigned call) {
    for (const auto& name : strays({}, "OUT"))
      std::filesystem::remove(dir / "OUT" / name);
    std::filesystem::remove(path_of("AFTER.TXT"));
    return run_faults({.args = {"-C", "OUT", "LIST.TXT"},
                       .env = {"VORNAK_FAIL_CALL=" + std::to_string(call), "VORNAK_DOS_AFTER=echo shell > AFTER.TXT"}});
  };
  unsigned failing = 1;
  unsigned beyond = 1000;
  while (beyond - failing > 1) {
    const unsigned middle = (failing + beyond) / 2;
    (faulted_call(run_failing(middle)).empty() ? beyond : failing) = middle;
  }
  const Outcome outcome = run_failing(failing);
  EXPECT_EQ(faulted_call(outcome), "chdir back");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, said(success));
  EXPECT_NE(outcome.err.find("vornak: " + shift_jis("シェルのカレントディレクトリを戻せません（write fault）") + "\r\n"), std::string::npos)
      << outcome.err;
  EXPECT_EQ(read("OUT/ip.lst"), two_entries().javax);
  EXPECT_EQ(read("OUT/ipmsg32.reg"), two_entries().win32);
  EXPECT_TRUE(exists("OUT/AFTER.TXT"));
  EXPECT_FALSE(exists("AFTER.TXT"));
}

TEST_F(Dos, RootDirectoryWithNoFreeEntryIsWrittenInPlace) {
  // No new file can be made beside the outputs: each is written where it stands, as the
  // README says, and every other file stays. DOSBox's FAT driver cannot cut a file shorter, so
  // old files longer than the new ones fail the run with the write message, never with success
  // over a tail of old bytes.
  for (const bool longer : {false, true}) {
    SCOPED_TRACE(longer ? "old files longer than the new ones" : "old files shorter than the new ones");
    Contents files;
    for (const auto& name : dos_names)
      files.emplace_back(name, longer ? std::string(400, 'o') : "old " + name);
    files.emplace_back("LIST.TXT", "192.168.0.255\r\n10.0.0.255\r\n");
    // A root of 16 entries, the fewest mkfs.fat makes: the five files and users' files fill it.
    for (int user = 0; files.size() < 16; ++user)
      files.emplace_back("USER" + std::to_string(user) + ".TXT", "user's file " + std::to_string(user));
    const std::string image = (dir / "floppy.img").string();
    fat::make(image, 1440, files, "-r 16");
    const Outcome outcome = run({.args = {"LIST.TXT"}, .env = fat::drive_a(image)});
    if (longer) {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.out, said("Win32 用の出力ファイルに書き込めません"));
    } else {
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.out, said(success));
      expect_files_on_floppy(image, two_entries());
    }
    for (std::size_t at = 4; at < files.size(); ++at)
      EXPECT_EQ(fat::read(image, files[at].first), files[at].second) << files[at].first;
    EXPECT_EQ(fat::names(image), names_of(files));
    fat::expect_sound(image);
  }
}

TEST_F(Dos, EmptyListWithStandardOutputInANewFileIsWrittenOnAHostFolder) {
  // DOSBox keeps no file table: the empty list and the new file the shell made for standard
  // output look alike when both are made within two seconds, as DOS makes them here, one just
  // before the other. A run of its own for each, as any may come within the same two seconds.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto& name : strays({}))
      std::filesystem::remove_all(dir / name);
    const Outcome outcome = run({.args = {"LIST.TXT"}, .env = {"VORNAK_DOS_SETUP=rem > LIST.TXT", "VORNAK_DOS_STDOUT=>OUT.TXT"}});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(read("OUT.TXT"), said(success));
    EXPECT_EQ(read("LIST.TXT"), "");
    expect_files(files_for({}));
  }
}

TEST_F(Dos, ShorterListOnAFatDiskLeavesNoOldTail) {
  // The old files are longer than the new ones: on FAT a write of no bytes at a position does
  // not end a file there, so only new files can be trusted to end where they should.
  const std::string image = floppy(1440, {{"OLD.TXT", numbered_list("172.16", 200)}, {"NEW.TXT", "10.0.0.255\r\n"}});
  ASSERT_EQ(run({.args = {"OLD.TXT"}, .env = fat::drive_a(image)}).status, 0);
  const Outcome outcome = run({.args = {"NEW.TXT"}, .env = fat::drive_a(image)});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, said(success));
  expect_files_on_floppy(image, files_for({{"10.0.0.255", "0A0000FF"}}));
  EXPECT_EQ(fat::names(image), sorted({"OLD.TXT", "NEW.TXT", "IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"}));
  fat::expect_sound(image);
}

TEST_F(Dos, FilesNamedLikeTheRunsOwnAreLeftAsTheyWere) {
  // The names the run would give a new file or an old one set aside, one of them a folder's: it
  // takes the next free one.
  const Contents users = {
      {"IPMSG32.$00", "user's ipmsg32.$00"}, {"IPMSG32.~00", "user's ipmsg32.~00"}, {"IP_BCAST.$00", "user's ip_bcast.$00"}, {"IP.~00", "user's ip.~00"}};
  std::vector<std::string> expected = {"LIST.TXT", "IPMSG16.$00"};
  for (const auto& [name, contents] : users)
    expected.push_back(name);
  expected.insert(expected.end(), dos_names.begin(), dos_names.end());
  // mdir shows the folder with a slash behind it.
  std::vector<std::string> expected_on_floppy = expected;
  std::replace(expected_on_floppy.begin(), expected_on_floppy.end(), std::string("IPMSG16.$00"), std::string("IPMSG16.$00/"));
  for (const bool fat : {false, true}) {
    SCOPED_TRACE(fat ? "FAT disk" : "host folder");
    Contents old = old_outputs();
    old.insert(old.end(), users.begin(), users.end());
    old.emplace_back("LIST.TXT", "192.168.0.255\r\n10.0.0.255\r\n");
    std::string image;
    if (fat) {
      image = floppy(1440, old);
      fat::make_folder(image, "IPMSG16.$00");
    } else {
      for (const auto& [name, contents] : old)
        write(name, contents);
      std::filesystem::create_directory(dir / "IPMSG16.$00");
    }
    const Outcome outcome = run({.args = {"LIST.TXT"}, .env = fat ? fat::drive_a(image) : std::vector<std::string>{}});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, said(success));
    if (fat) {
      expect_files_on_floppy(image, two_entries());
      expect_on_floppy(image, users);
      EXPECT_EQ(fat::names(image), sorted(expected_on_floppy));
      fat::expect_sound(image);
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
  fat::put(image, "LIST.TXT", "192.168.0.255\r\n10.0.0.255\r\n");
  for (const auto& [name, change] : std::vector<std::pair<std::string, std::string>>{{"IPMSG32.REG", "+h"}, {"IPMSG16.REG", "+s"}, {"IP_BCAST", "+h +s"}}) {
    ASSERT_TRUE(fat::change_attributes(image, name, change));
  }
  std::vector<std::string> before;
  for (const auto& name : dos_names)
    before.push_back(fat::attributes(image, name));
  const Outcome outcome = run({.args = {"LIST.TXT"}, .env = fat::drive_a(image)});
  EXPECT_EQ(outcome.status, 0);
  expect_files_on_floppy(image, two_entries());
  for (std::size_t slot = 0; slot < dos_names.size(); ++slot)
    EXPECT_EQ(fat::attributes(image, dos_names[slot]), before[slot]) << dos_names[slot];
  EXPECT_EQ(fat::names(image), sorted({"LIST.TXT", "IPMSG32.REG", "IPMSG16.REG", "IP_BCAST", "IP.LST"}));
  fat::expect_sound(image);
}

}  // namespace
}  // namespace vornak_test
