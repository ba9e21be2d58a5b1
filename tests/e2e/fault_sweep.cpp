// The sweep of the fault build's calls: each run fails one more call, and whatever fails, the
// folder holds the old files or the new ones, never a mix, and nothing of the run's own.

#include "fault_sweep.h"

#include "harness.h"
#include "under_test.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vornak_test {

namespace {

/// How a sweep judges a run whose faulted call is one of these, by the names the seam gives them on some platform.
enum class Aftermath {
  removal,          ///< removes an old file set aside, once every new file is in place
  standard_output,  ///< writes standard output
  names_on_disk,    ///< waits for the new names to reach the disk, once every new file is in place
  folder_back,      ///< gives the shell back the folder that -C changed, once the run has ended
};

/// A call that a sweep judges apart from the rest.
struct CallRule {
  const char* name;        ///< as the seam names it
  Aftermath aftermath;
  const char* prefix = "";  ///< how the old file that a failed removal leaves is named, where the case knows
  const char* suffix = "";
};

/// Every call that a sweep judges apart: any other must leave the old files or the new ones and nothing else.
const std::vector<CallRule> call_rules = {
    {"unlink", Aftermath::removal},                      // Linux
    {"DeleteFileW", Aftermath::removal, "~", ".tmp.old"},  // Windows
    {"remove", Aftermath::removal},                      // MS-DOS
    {"write standard output", Aftermath::standard_output},
    {"fsync folder", Aftermath::names_on_disk},  // Linux
    {"disk_reset", Aftermath::names_on_disk},    // MS-DOS
    {"chdir back", Aftermath::folder_back},      // MS-DOS
};

/// The rule for the call `name`, or nullptr.
const CallRule* rule_for(const std::string& name) {
  for (const CallRule& rule : call_rules) {
    if (name == rule.name)
      return &rule;
  }
  return nullptr;
}

/// The case's folder as a sweep's place.
class Folder : public Place {
 public:
  /// The folder at `path`.
  explicit Folder(std::filesystem::path path) : path_(std::move(path)) {}

  void fill(const Contents& files) override {
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      std::filesystem::remove_all(entry.path());
    for (const auto& [name, contents] : files) {
      std::ofstream out(path_ / name, std::ios::binary);
      out << contents;
      EXPECT_TRUE(out.good()) << name;
    }
  }

  std::string contents(const std::string& name) override {
    const std::filesystem::path path = as_made(path_, name);
    if (!std::filesystem::exists(std::filesystem::symlink_status(path)))
      return "(missing)";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::vector<std::string> names() override {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      found.push_back(entry.path().filename().string());
    return found;
  }

 private:
  std::filesystem::path path_;
};

/// `names` sorted, in lower case on MS-DOS, whose names have no case.
std::vector<std::string> comparable(std::vector<std::string> names) {
  for (std::string& name : names)
    name = caseless(name);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void ToolTest::sweep_faults(const Sweep& sweep) {
  Folder folder(dir);
  Place& place = sweep.place != nullptr ? *sweep.place : folder;
  const std::string list = "192.168.0.255\r\n10.0.0.255\r\n";
  const Files fresh = files_for({{"192.168.0.255", "C0A800FF"}, {"10.0.0.255", "0A0000FF"}});
  Contents before;
  if (sweep.old_files) {
    for (const auto& name : outputs)
      before.emplace_back(name, "old " + name);
  }
  before.emplace_back("list.txt", list);
  std::vector<std::string> all = {"list.txt"};
  all.insert(all.end(), outputs.begin(), outputs.end());
  const auto expect_names = [&](const std::vector<std::string>& expected) {
    EXPECT_EQ(comparable(place.names()), comparable(expected));
  };
  const auto expect_fresh = [&] {
    EXPECT_EQ(place.contents("ipmsg32.reg"), fresh.win32);
    EXPECT_EQ(place.contents("ipmsg16.reg"), fresh.win16);
    EXPECT_EQ(place.contents("ip_bcast"), fresh.mac);
    EXPECT_EQ(place.contents("ip.lst"), fresh.javax);
  };
  unsigned failed_runs = 0;
  for (unsigned call = 1;; ++call) {
    ASSERT_LT(call, sweep.calls_at_most) << "the seam never ran out of calls";
    place.fill(before);
    std::vector<std::string> env = sweep.env;
    const std::vector<std::string> place_env = place.env();
    env.insert(env.end(), place_env.begin(), place_env.end());
    env.push_back("VORNAK_FAIL_CALL=" + std::to_string(call));
    Launch launch{.args = sweep.options, .env = env};
    if (sweep.from_input) {
      launch.args.emplace_back("-");
      launch = with_input("list.txt", launch);
    } else {
      launch.args.emplace_back(on_dos() ? "LIST.TXT" : "list.txt");
    }
    const Outcome outcome = run_faults(launch);
    const std::string name = faulted_call(outcome);
    SCOPED_TRACE("call " + std::to_string(call) + " (" + (name.empty() ? "none failed" : name) + ")");
    place.expect_sound();
    const CallRule* rule = rule_for(name);
    if (name.empty()) {
      // Past the last call: an ordinary run.
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      expect_fresh();
      expect_names(all);
      break;
    }
    if (outcome.status == 0) {
      expect_fresh();
      // Where no old file was, the run has nothing to remove at the end, and leaves nothing.
      if (rule == nullptr || rule->aftermath != Aftermath::removal || !sweep.old_files) {
        expect_names(all);
        continue;
      }
      // The old file that could not be removed stays beside the new ones, alone.
      std::vector<std::string> left = comparable(place.names());
      for (const std::string& known : comparable(all))
        std::erase(left, known);
      EXPECT_LE(left.size(), 1U) << ::testing::PrintToString(left);
      for (const std::string& stray : left)
        EXPECT_TRUE(stray.starts_with(rule->prefix) && stray.ends_with(rule->suffix)) << stray;
      continue;
    }
    ++failed_runs;
    EXPECT_EQ(outcome.status, 1);
    // Standard output that fails once the files are in place fails the run, though every file
    // is new: what the run said was lost, not what it wrote.
    // So does a folder whose new names the disk does not confirm: the run says that they may not
    // last. And a shell left in the folder of -C: the run says that it could not go back.
    if (rule != nullptr && (rule->aftermath == Aftermath::names_on_disk || rule->aftermath == Aftermath::folder_back)) {
      expect_fresh();
      expect_names(all);
    } else if (rule != nullptr && rule->aftermath == Aftermath::standard_output && place.contents("ip.lst") == fresh.javax) {
      expect_fresh();
      expect_names(all);
    } else if (sweep.old_files) {
      for (const auto& output : outputs)
        EXPECT_EQ(place.contents(output), "old " + output);
      expect_names(all);
    } else {
      expect_names({"list.txt"});
    }
    if (HasFatalFailure())
      break;
  }
  EXPECT_GT(failed_runs, 20U);
}

std::string faulted_call(const Outcome& outcome) {
  const auto at = outcome.err.find("test fault at call ");
  if (at == std::string::npos)
    return "";
  const auto open = outcome.err.find('(', at);
  const auto close = outcome.err.find(')', open);
  return outcome.err.substr(open + 1, close - open - 1);
}

}  // namespace vornak_test
