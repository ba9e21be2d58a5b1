// Runs of the tool and of other programs in the case's folder: started as the platform under
// test starts them, waited for, and watched while they run.

#include "harness.h"

#include "launch.h"
#include "under_test.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <thread>

extern char** environ;

namespace vornak_test {

namespace {

/// Whether the environment entry `entry` chooses a locale.
bool is_locale_setting(const char* entry) {
  // Every LC_ variable: one left from the shell that runs the suite would choose for the tool.
  return std::strncmp(entry, "LC_", 3) == 0 || std::strncmp(entry, "LANG=", 5) == 0 ||
         std::strncmp(entry, "LANGUAGE=", 9) == 0;
}

/// Where a case's standard output and error go while it runs, beside its folder.
std::string beside(const std::filesystem::path& dir, const char* suffix) {
  return (dir.parent_path() / dir.filename()).string() + suffix;
}

}  // namespace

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

Started ToolTest::start(const Launch& launch) {
  if (!launched())
    return start_program(binary(), launch);
  Launch through = launch;
  through.args.insert(through.args.begin(), binary());
  return start_program(launcher(), through);
}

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

}  // namespace vornak_test
