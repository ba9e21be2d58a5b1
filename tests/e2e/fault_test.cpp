// The tool built with its test seam, through which any one call to the system fails: whichever
// call fails, a run leaves either every old file as it was or the four new ones, never a mix,
// and never a file of its own beside them. One table for every platform; each runs its rows.

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "harness.h"
#include "launch.h"
#ifdef VORNAK_MKFS_FAT
#include "../dos/fat.h"
#endif

namespace vornak_test {
namespace {

/// One sweep of the table.
struct Row {
  const char* platform;    ///< as the test program's platform is named
  const char* name;        ///< the case's name
  bool fat = false;        ///< on a FAT image, drive A:, rather than the case's folder
  bool old_files = true;   ///< over four old outputs, or where the run must create them
  const char* lacks = nullptr;  ///< VORNAK_LACKS, the file system's abilities the run must do without
  unsigned calls_at_most = 2000;  ///< the case fails when the seam has not run out of calls by then
  bool into_folder = false;  ///< with -C naming the case's folder itself, which the run changes to
  bool from_input = false;   ///< the list as "-", standard input
};

// Linux: on a file system that exchanges two names, on one that has links but no exchange, and
// on one with neither (FAT). MS-DOS: a folder of the host, and a FAT disk, whose check must find
// it sound after every run. Each platform also with -C and with the list from standard input,
// whose calls the other rows never make.
const Row rows[] = {
    {.platform = "linux", .name = "ExchangeOverOldFiles", .lacks = ""},
    {.platform = "linux", .name = "ExchangeWithNoOldFiles", .old_files = false, .lacks = ""},
    {.platform = "linux", .name = "LinksOverOldFiles", .lacks = "exchange"},
    {.platform = "linux", .name = "LinksWithNoOldFiles", .old_files = false, .lacks = "exchange"},
    {.platform = "linux", .name = "NeitherOverOldFiles", .lacks = "exchange link"},
    {.platform = "linux", .name = "NeitherWithNoOldFiles", .old_files = false, .lacks = "exchange link"},
    {.platform = "windows", .name = "OverOldFiles"},
    {.platform = "windows", .name = "WithNoOldFiles", .old_files = false},
    {.platform = "linux", .name = "ExchangeIntoTheFolderOfDashC", .lacks = "", .into_folder = true},
    {.platform = "linux", .name = "ExchangeFromStandardInput", .old_files = false, .lacks = "", .from_input = true},
    {.platform = "windows", .name = "IntoTheFolderOfDashC", .into_folder = true},
    {.platform = "windows", .name = "FromStandardInput", .old_files = false, .from_input = true},
    {.platform = "dos", .name = "HostFolderOverOldFiles", .calls_at_most = 400},
    {.platform = "dos", .name = "HostFolderIntoTheFolderOfDashC", .calls_at_most = 400, .into_folder = true},
    {.platform = "dos", .name = "HostFolderFromStandardInput", .old_files = false, .calls_at_most = 400, .from_input = true},
    {.platform = "dos", .name = "HostFolderWithNoOldFiles", .old_files = false, .calls_at_most = 400},
    {.platform = "dos", .name = "FatDiskOverOldFiles", .fat = true, .calls_at_most = 400},
    {.platform = "dos", .name = "FatDiskWithNoOldFiles", .fat = true, .old_files = false, .calls_at_most = 400},
};

/// Shows a row by its name in the case's output.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

/// The rows of the platform under test.
std::vector<Row> rows_here() {
  std::vector<Row> here;
  for (const Row& row : rows) {
    if (std::strcmp(row.platform, VORNAK_TEST_PLATFORM) == 0)
      here.push_back(row);
  }
  return here;
}

#ifdef VORNAK_MKFS_FAT
/// A FAT floppy image in the case's folder, mounted as drive A:, made anew for each run.
class FatDisk : public Place {
 public:
  /// The image at `image`.
  explicit FatDisk(std::string image) : image_(std::move(image)) {}

  void fill(const Contents& files) override { fat::make(image_, 360, files); }
  std::string contents(const std::string& name) override { return fat::read(image_, name); }
  std::vector<std::string> names() override { return fat::names(image_); }
  void expect_sound() override { fat::expect_sound(image_); }
  std::vector<std::string> env() override { return fat::drive_a(image_); }

 private:
  std::string image_;
};
#endif

class Faults : public ToolTest, public testing::WithParamInterface<Row> {};

TEST_P(Faults, EveryFailedCallLeavesTheOldFilesOrTheNewOnes) {
  const Row& row = GetParam();
  Sweep sweep{.old_files = row.old_files, .calls_at_most = row.calls_at_most, .from_input = row.from_input};
  // The folder the run is in already: every call of the change is swept, and the files are where a sweep looks.
  if (row.into_folder)
    sweep.options = {"-C", "."};
  if (row.lacks != nullptr)
    sweep.env.push_back(std::string("VORNAK_LACKS=") + row.lacks);
#ifdef VORNAK_MKFS_FAT
  FatDisk disk((dir / "floppy.img").string());
  if (row.fat)
    sweep.place = &disk;
#else
  if (row.fat)
    GTEST_SKIP() << "built without the FAT tools";
#endif
  sweep_faults(sweep);
}

class Leftovers : public ToolTest {};

TEST_F(Leftovers, EveryFileThatARunLeavesIsNamedWithWhatItHolds) {
  if (launched())
    GTEST_SKIP() << "Wine and DOSBox show no standard error the sweep can read for every run";
  write("list.txt", "1.2.3.4\n");
  // The first write that fails, then each call after it failing too: removals and put-backs
  // among them.
  unsigned write_call = 0;
  for (unsigned call = 1; write_call == 0; ++call) {
    ASSERT_LT(call, 500U) << "no write failed";
    write_old_outputs();
    if (faulted_call(run_faults({.args = {"list.txt"}, .env = {"VORNAK_FAIL_CALL=" + std::to_string(call)}})) == "write")
      write_call = call;
  }
  unsigned named = 0;
  for (unsigned also = write_call + 1; also < write_call + 60; ++also) {
    for (const std::string& name : strays({"list.txt"}))
      std::filesystem::remove(dir / name);
    write_old_outputs();
    const Outcome outcome = run_faults({.args = {"list.txt"}, .env = {"VORNAK_FAIL_CALL=" + std::to_string(write_call) + "," + std::to_string(also), "LANG=en_US.UTF-8"}});
    SCOPED_TRACE("calls " + std::to_string(write_call) + " and " + std::to_string(also));
    EXPECT_EQ(outcome.status, 1);
    const std::vector<std::string> left_behind = strays({"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"});
    std::vector<std::string> others = left_behind;
    others.push_back("list.txt");
    expect_old_outputs(others);
    for (const std::string& left : left_behind) {
      EXPECT_NE(outcome.err.find("vornak: " + left + ": new bytes, left behind; it may be removed"), std::string::npos)
          << left << " is not named:\n" << outcome.err;
      ++named;
    }
  }
  EXPECT_GT(named, 0U);
}

INSTANTIATE_TEST_SUITE_P(Calls, Faults, testing::ValuesIn(rows_here()),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vornak_test
