// MS-DOS: the test build's seam (VORNAK_FAULTS), through which VORNAK_FAIL_CALL=N fails the
// N-th call to DOS. Without VORNAK_FAULTS there is nothing here.

#ifdef VORNAK_FAULTS

#include <cstdint>

#include "system/dos-calls.h"
#include "system/fault.h"

namespace vornak {

namespace {

/// Appends `line` to the file that VORNAK_FAULT_LOG names: DOSBox shows standard error on its own screen only.
void log_fault(const char* line, std::uint16_t length) {
  char name[80];
  if (!dos::environment("VORNAK_FAULT_LOG", name, sizeof name))
    return;
  std::uint16_t handle = 0;
  if (!dos::open(name, dos::for_writing, handle) && !dos::create_new(name, 0, handle))
    return;
  std::uint32_t end = 0;
  std::uint16_t wrote = 0;
  if (dos::seek(handle, dos::from_end, 0, end))
    dos::write(handle, line, length, wrote);
  dos::close(handle);
}

}  // namespace

bool injected_fault(const char* call) {
  static unsigned long count = 0;
  static unsigned long fail = 0;
  static bool read = false;
  // Its own calls are not counted, nor failed.
  static bool reporting = false;
  if (reporting)
    return false;
  if (!read) {
    read = true;
    char digits[12];
    if (dos::environment("VORNAK_FAIL_CALL", digits, sizeof digits)) {
      for (const char* at = digits; *at >= '0' && *at <= '9'; ++at)
        fail = fail * 10 + static_cast<unsigned long>(*at - '0');
    }
  }
  if (fail == 0 || ++count != fail)
    return false;
  char line[fault_line_size];
  const auto used = static_cast<std::uint16_t>(fault_line(count, call, line));
  reporting = true;
  dos::write_stream(2, line, used);
  log_fault(line, used);
  reporting = false;
  return true;
}

}  // namespace vornak
#endif
