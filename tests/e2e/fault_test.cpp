// The tool built with its test seam, through which any one call to the system fails: whichever
// call fails, a run leaves either every old file as it was or the four new ones, never a mix,
// and never a file of its own beside them.

#include <string>
#include <vector>

#include "harness.h"

namespace vornak_test {
namespace {

class Faults : public ToolTest {};

TEST_F(Faults, EveryFailedCallLeavesTheOldFilesOrTheNewOnes) {
  write("list.txt", "192.168.0.255\n10.0.0.255\n");
  const Files fresh = files_for({{"192.168.0.255", "C0A800FF"}, {"10.0.0.255", "0A0000FF"}});
  // Over four old files and where the run must create them; on a file system that exchanges
  // two names, on one that has links but no exchange, and on one with neither (FAT).
  for (const std::string lacking : {"", "exchange", "exchange link"})
  for (const bool old_files : {true, false}) {
    unsigned failed_runs = 0;
    for (unsigned call = 1;; ++call) {
      ASSERT_LT(call, 2000U) << "the seam never ran out of calls";
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename() != "list.txt")
          std::filesystem::remove(entry.path());
      }
      if (old_files)
        write_old_outputs();
      const Outcome outcome = run({.args = {"list.txt"}, .env = {"VORNAK_FAIL_CALL=" + std::to_string(call), "VORNAK_LACKS=" + lacking}});
      const std::string name = faulted_call(outcome);
      if (name.empty()) {
        // Past the last call: an ordinary run.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        expect_files(fresh);
        break;
      }
      SCOPED_TRACE("call " + std::to_string(call) + " (" + name + ")" + (old_files ? " over old files" : " with none") + " lacking " + lacking);
      const std::vector<std::string> names = {"list.txt", "ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"};
      // An old file that cannot be removed once the new one is in place stays beside it.
      if (!(outcome.status == 0 && name == "unlink")) {
        EXPECT_EQ(strays(names), std::vector<std::string>{});
      }
      if (outcome.status == 0) {
        expect_files(fresh);
        continue;
      }
      ++failed_runs;
      // Standard output that fails once the files are in place fails the run, though every file
      // is new: what the run said was lost, not what it wrote.
      if (name == "write standard output" && exists("ip.lst") && read("ip.lst") == fresh.javax) {
        expect_files(fresh);
      } else if (old_files) {
        expect_old_outputs();
      } else {
        EXPECT_EQ(strays({"list.txt"}), std::vector<std::string>{});
      }
    }
    EXPECT_GT(failed_runs, 20U);
  }
}

}  // namespace
}  // namespace vornak_test
