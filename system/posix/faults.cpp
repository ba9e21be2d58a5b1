// Linux and other POSIX systems: what the test build's seam (system/fault.cpp) needs of the
// system. Without VORNAK_FAULTS there is nothing here.

#ifdef VORNAK_FAULTS

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include "system/fault.h"

namespace vornak {

bool fault_setting(const char* name, char* value, std::size_t size) {
  const char* const set = std::getenv(name);
  if (set == nullptr || size == 0)
    return false;
  std::size_t at = 0;
  for (; set[at] != '\0' && at + 1 < size; ++at)
    value[at] = set[at];
  value[at] = '\0';
  return true;
}

void report_fault(const char* line, std::size_t size) {
  // The seam's own report, which no fault may stop.
  static_cast<void>(::write(STDERR_FILENO, line, size));
}

void set_fault_error() {
  errno = EIO;
}

void stop_for_test() {
  ::raise(SIGSTOP);
}

}  // namespace vornak

#endif
