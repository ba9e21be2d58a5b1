#include "harness.h"

#include "launch.h"

#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace vornak_test {

namespace {

/// The tool under test.
std::string binary() {
  return VORNAK_TEST_BINARY;
}

/// A program that runs the tool (wine), or empty for none.
std::string launcher() {
  return VORNAK_TEST_LAUNCHER;
}

bool is_locale_setting(const char* entry) {
  // Every LC_ variable: one left from the shell that runs the suite would choose for the tool.
  return std::strncmp(entry, "LC_", 3) == 0 || std::strncmp(entry, "LANG=", 5) == 0 ||
         std::strncmp(entry, "LANGUAGE=", 9) == 0;
}

/// The path of `name` in `folder`, as the platform under test spelled it when it made it.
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

}  // namespace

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

Outcome ToolTest::run(const Launch& launch) {
  return run_again_if_never_ran(launch, [&] { return wait(start(launch)); });
}

Outcome ToolTest::run_program(const std::string& program, const Launch& launch) {
  return run_again_if_never_ran(launch, [&] { return wait(start_program(program, launch)); });
}

Outcome ToolTest::run_again_if_never_ran(const Launch& launch, const std::function<Outcome()>& one_run) {
  // Status 1 and not one byte on standard output or standard error, both files of the case: the
  // tool always says something before it fails, but Wine now and then ends a process so before
  // the program in it has done anything. A Wine program of the cases' own that truly ends so
  // ends so again, and starting it again costs only time.
  const auto never_ran = [&](const Outcome& outcome) {
    return on_windows() && outcome.status == 1 && outcome.out.empty() && outcome.err.empty() &&
           launch.stdout_path.empty() && !launch.close_stdout && !launch.unread_stdout;
  };
  Outcome outcome = one_run();
  // Twice at most: a run that still has not run is a failure like any other.
  for (int again = 0; again < 2 && never_ran(outcome); ++again) {
    std::printf("ended with status 1 and said nothing, which no run does: started again\n");
    outcome = one_run();
  }
  return outcome;
}

Outcome ToolTest::run_faults(const Launch& launch) {
  if (!launched())
    return run_program(VORNAK_TEST_FAULTS, launch);
  Launch through = launch;
  through.args.insert(through.args.begin(), VORNAK_TEST_FAULTS);
  return run_program(launcher(), through);
}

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
  if (std::strcmp(VORNAK_TEST_PLATFORM, "dos") == 0) {
    for (std::string& name : names) {
      for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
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

Started ToolTest::start(const Launch& launch) {
  if (!launched())
    return start_program(binary(), launch);
  Launch through = launch;
  through.args.insert(through.args.begin(), binary());
  return start_program(launcher(), through);
}

namespace {

/// Where a case's standard output and error go while it runs, beside its folder.
std::string beside(const std::filesystem::path& dir, const char* suffix) {
  return (dir.parent_path() / dir.filename()).string() + suffix;
}

}  // namespace

Started ToolTest::start_program(const std::string& program, const Launch& launch) {
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env_strings;
  for (char** entry = environ; *entry; ++entry) {
    if (!is_locale_setting(*entry))
      env_strings.emplace_back(*entry);
  }
  std::vector<std::string> settings;
  for (const char* setting : VORNAK_TEST_ENV)
    settings.emplace_back(setting);
  settings.insert(settings.end(), launch.env.begin(), launch.env.end());
  for (const std::string& setting : settings) {
    const std::string name = setting.substr(0, setting.find('=') + 1);
    std::erase_if(env_strings, [&](const std::string& entry) { return entry.starts_with(name); });
    env_strings.push_back(setting);
  }
  std::vector<char*> argv, envp;
  for (auto& s : argv_strings)
    argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env_strings)
    envp.push_back(s.data());
  envp.push_back(nullptr);

  // Files, not pipes: helper processes of a launcher can hold a pipe open after the tool ends.
  // One pair for each started run, so that runs started together keep their own.
  static int started_runs = 0;
  const std::string suffix = "." + std::to_string(++started_runs);
  const std::string out_path = launch.stdout_path.empty() ? beside(dir, (".out" + suffix).c_str()) : launch.stdout_path;
  const std::string err_path = beside(dir, (".err" + suffix).c_str());
  const std::filesystem::path folder = launch.subfolder.empty() ? dir : dir / launch.subfolder;
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0)
      _exit(126);
    const int in = open(launch.stdin_path.c_str(), O_RDONLY);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 2) < 0)
      _exit(126);
    close(in);
    close(err);
    if (launch.close_stdout) {
      close(1);
    } else if (launch.unread_stdout) {
      int ends[2];
      if (pipe(ends) != 0 || dup2(ends[1], 1) < 0)
        _exit(126);
      close(ends[0]);
      close(ends[1]);
    } else {
      const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || dup2(fd, 1) < 0)
        _exit(126);
      close(fd);
    }
    // The test program's own dispositions must not reach the tool: it sets its own.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, launched() ? SIG_IGN : SIG_DFL);
    const auto set_limit = [](int resource, long bytes) {
      if (bytes >= 0) {
        const rlimit limit = {static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(resource, &limit);
      }
    };
    set_limit(RLIMIT_FSIZE, launch.file_size_limit);
    set_limit(RLIMIT_STACK, launch.stack_limit);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return {child, launch, program, out_path, err_path};
}

Outcome ToolTest::wait(const Started& started) {
  const Launch& launch = started.launch;
  const std::string& out_path = started.out_path;
  const std::string& err_path = started.err_path;
  Outcome outcome;
  int status = 0;
  if (waitpid(started.pid, &status, 0) == started.pid) {
    if (WIFEXITED(status))
      outcome.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
      outcome.signal = WTERMSIG(status);
  }
  if (!launch.close_stdout && !launch.unread_stdout && launch.stdout_path.empty()) {
    std::ifstream in(out_path, std::ios::binary);
    outcome.out.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(out_path);
  }
  {
    std::ifstream in(err_path, std::ios::binary);
    outcome.err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(err_path);
  }
  // Shown with the case's result, so that a failure says what the program complained of, and
  // for a failed run what it said it had done.
  if (!outcome.err.empty())
    std::printf("standard error of %s: %s\n", started.program.c_str(), outcome.err.c_str());
  if (outcome.status != 0 && !outcome.out.empty())
    std::printf("standard output of %s (status %d): %s\n", started.program.c_str(), outcome.status, outcome.out.c_str());
  return outcome;
}

Launch ToolTest::with_input(const std::string& name, Launch launch) {
  if (on_dos())
    launch.args.push_back("<" + name);
  else
    launch.stdin_path = (dir / name).string();
  return launch;
}

Outcome ToolTest::run_on(const std::string& contents, std::vector<std::string> env) {
  write("list.txt", contents);
  return run({.args = {"list.txt"}, .env = std::move(env)});
}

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
  const auto same = [](std::string a, std::string b) {
    if (on_dos()) {
      for (auto* text : {&a, &b}) {
        for (char& c : *text)
          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    }
    return a == b;
  };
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

std::string faulted_call(const Outcome& outcome) {
  const auto at = outcome.err.find("test fault at call ");
  if (at == std::string::npos)
    return "";
  const auto open = outcome.err.find('(', at);
  const auto close = outcome.err.find(')', open);
  return outcome.err.substr(open + 1, close - open - 1);
}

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

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline)
      return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  return true;
}

bool holds_at_least(const std::string& path, std::uintmax_t size) {
  // A file that is not there yet holds nothing: file_size() would report the largest size.
  return wait_until([&] {
    std::error_code error;
    const auto found = std::filesystem::file_size(path, error);
    return !error && found >= size;
  });
}

bool still_running(const Started& started) {
  // WNOWAIT: a run that has ended is left for wait() to gather.
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool ends_within(const Started& started, std::chrono::milliseconds timeout) {
  return wait_until([&] { return !still_running(started); }, timeout);
}

bool sleeps_in_call(const Started& started, long call) {
  const std::string proc = "/proc/" + std::to_string(started.pid);
  // The state is the first field behind the command's name, which may hold blanks and parentheses.
  std::ifstream stat_file(proc + "/stat");
  const std::string status{std::istreambuf_iterator<char>(stat_file), {}};
  const auto name_end = status.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= status.size() || status[name_end + 2] != 'S')
    return false;
  // The call is the first number; "running" while it runs. Reading it takes the rights to trace
  // the process, which a kernel may refuse even for a child: then the sleep alone tells.
  std::ifstream call_file(proc + "/syscall");
  const std::string shown{std::istreambuf_iterator<char>(call_file), {}};
  if (shown.empty())
    return true;
  char* end = nullptr;
  const long number = std::strtol(shown.c_str(), &end, 10);
  return end != shown.c_str() && number == call;
}

std::string bytes(const std::string& hex) {
  std::string out;
  std::string digits;
  for (const char c : hex) {
    if (c == ' ')
      continue;
    digits += c;
    if (digits.size() == 2) {
      out += static_cast<char>(std::stoi(digits, nullptr, 16));
      digits.clear();
    }
  }
  return out;
}

std::string convert(const std::string& text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return std::string("(iconv has no ") + from + " to " + to + ")";
  std::string in = text;
  std::string out(in.size() * 4 + 16, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  iconv(cd, &in_at, &in_left, &out_at, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

std::string shift_jis(const std::string& utf8) {
  return convert(utf8, "UTF-8", "CP932");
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
