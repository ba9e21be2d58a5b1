// Linux and other POSIX systems: the process, its standard streams and its signals, on plain
// descriptors with nothing from the C library's stdio.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/mman.h>
#include <unistd.h>

#include "system/files.h"
#include "system/posix/calls.h"
#include "system/posix/posix.h"
#include "system/process.h"

namespace vornak {

namespace {

// Read by every run (see posix.h).
[[gnu::section(".data")]] volatile std::sig_atomic_t stop_signal = 0;

/// Which standard descriptors were closed when the process started, a bit each.
[[gnu::section(".data")]] unsigned closed_at_start = 0;

void note_stop(int signal) {
  stop_signal = signal;
}

/// The first of the settings that is set and not empty, as gettext takes them; nullptr for none.
const char* first_setting(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0')
      return value;
  }
  return nullptr;
}

}  // namespace

bool stop_requested() {
  return stop_signal != 0;
}

bool closed_at_start_up(int standard) {
  return (closed_at_start >> standard & 1U) != 0;
}

std::size_t write_fd(int to, const char* bytes, std::size_t size, const char* call) {
  for (;;) {
    const ssize_t wrote = posix::write(to, bytes, size, call);
    if (wrote > 0)
      return static_cast<std::size_t>(wrote);
    if (wrote == 0 || errno != EINTR)
      return 0;
  }
}

Arguments start_up(int argc, char** argv) {
  // With a standard descriptor closed, the first file the run opens would take its number and
  // the messages would land in a setup file. A read-only /dev/null holds the place, so writes
  // to it fail and are noticed.
  // Standard output and standard error are asked what they are, which tells whether they are
  // open too: the run compares them with its files later.
  // Outside the seam (see calls.h): the run has nothing to lose yet.
  for (int standard = 0; standard <= 2; ++standard) {
    Kind kind;
    const bool closed = standard == STDIN_FILENO ? ::fcntl(standard, F_GETFD) == -1 : !kind_of(standard, kind) && errno == EBADF;
    if (closed) {
      // Kept, so that standard input that was closed is no empty list.
      closed_at_start |= 1U << standard;
      const int held = ::open("/dev/null", O_RDONLY);
      if (held != standard && held >= 0)
        ::close(held);
    }
  }
  // A pipe nobody reads and a file-size limit would kill the run with the files half written;
  // ignored, they fail the write that met them, which the run reports.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A request to stop is noted and the run cleans up first. No SA_RESTART: a wait for the list
  // or a lock ends at once. A signal the caller ignores (nohup, a background job) stays ignored.
  // Each is set and its old action read in one call, and an ignored one given its old action
  // back, all while they are blocked: one that came meanwhile is dropped where it was ignored.
  struct sigaction stop {};
  stop.sa_handler = note_stop;
  sigemptyset(&stop.sa_mask);
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
    sigaddset(&stops, signal);
  sigset_t mask;
  const bool blocked = ::sigprocmask(SIG_BLOCK, &stops, &mask) == 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction before {};
    if (::sigaction(signal, &stop, &before) == 0 && before.sa_handler == SIG_IGN)
      ::sigaction(signal, &before, nullptr);
  }
  if (blocked)
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  return {argc > 1 ? static_cast<std::size_t>(argc - 1) : 0, argv + 1};
}

bool slash_marks_options() {
  return false;
}

const char* expand_wildcard(const char* name) {
  // The shell has expanded them, and a name left with a "*" in it means just that.
  return name;
}

LocaleSettings locale_settings(bool /*error*/) {
  // A terminal, a file or a pipe alike takes the locale's bytes.
  return {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LC_CTYPE"), std::getenv("LANG")};
}

const char* locale_codeset(const char* name) {
  // Asked of a locale object of its own: the tool never sets the process's locale, which would
  // change what the C library does elsewhere.
  static char codeset[64];
  if (injected_fault("newlocale"))
    return nullptr;
  const locale_t locale = ::newlocale(LC_CTYPE_MASK, name, nullptr);
  if (locale == nullptr)
    return nullptr;
  const char* said = ::nl_langinfo_l(CODESET, locale);
  std::size_t length = 0;
  for (; said != nullptr && said[length] != '\0' && length + 1 < sizeof codeset; ++length)
    codeset[length] = said[length];
  codeset[length] = '\0';
  ::freelocale(locale);
  return codeset;
}

std::string_view error_text(int code) {
  // In the language of the messages, where the C library has the text in it, and in the
  // character set of the user's locale, in which standard error is read. The tool never sets a
  // locale of its own, so without this the texts would be the C library's English ones.
  static char text[512];
  const char* messages = first_setting({"LC_ALL", "LC_MESSAGES", "LANG"});
  const char* ctype = first_setting({"LC_ALL", "LC_CTYPE", "LANG"});
  locale_t user = ::newlocale(LC_CTYPE_MASK, ctype != nullptr ? ctype : "C", nullptr);
  if (user == nullptr)
    user = ::newlocale(LC_CTYPE_MASK, "C", nullptr);
  if (locale_t both = user != nullptr ? ::newlocale(LC_MESSAGES_MASK, messages != nullptr ? messages : "C", user) : nullptr)
    user = both;
  const char* said = user != nullptr ? ::strerror_l(code, user) : std::strerror(code);
  std::size_t length = 0;
  for (; said[length] != '\0' && length + 1 < sizeof text; ++length)
    text[length] = said[length];
  // Kept past the locale it was made in, which goes now.
  if (user != nullptr)
    ::freelocale(user);
  return {text, length};
}

bool write_standard_output(std::string_view bytes) {
  return write_all(File{STDOUT_FILENO}, bytes.data(), bytes.size(), "write standard output");
}

void write_standard_error(std::string_view bytes) {
  write_all(File{STDERR_FILENO}, bytes.data(), bytes.size(), "write standard error");
}

void take_pages(void* start, std::size_t size) {
  // Whole pages within the bytes: a page they share with other data is that data's to take.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t before = (page - reinterpret_cast<std::uintptr_t>(start) % page) % page;
  // Advice: where it fails (a kernel before 5.14), each page comes at its first write.
  if (size >= before + page)
    madvise(static_cast<char*>(start) + before, (size - before) / page * page, MADV_POPULATE_WRITE);
}

bool interrupted() {
  return stop_signal != 0;
}

void end_interrupted() {
  // Shells and scripts learn from the status that the run was stopped, not that it failed.
  const int signal = stop_signal;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace vornak
