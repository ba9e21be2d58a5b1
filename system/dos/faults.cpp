// MS-DOS: what the test build's seam (system/fault.cpp) needs of DOS. Without VORNAK_FAULTS
// there is nothing here.

#ifdef VORNAK_FAULTS

#include <cstdint>

#include "system/dos/calls.h"
#include "system/fault.h"

namespace vornak {

bool fault_setting(const char* name, char* value, std::size_t size) {
  return dos::environment(name, value, size);
}

void report_fault(const char* line, std::size_t size) {
  const auto length = static_cast<std::uint16_t>(size);
  std::uint16_t wrote = 0;
  dos::write(2, line, length, wrote, nullptr);
  // Also appended to the file that VORNAK_FAULT_LOG names: DOSBox shows standard error on its
  // own screen only.
  char log[80];
  if (!dos::environment("VORNAK_FAULT_LOG", log, sizeof log))
    return;
  std::uint16_t handle = 0;
  if (!dos::open(log, dos::for_writing, handle) && !dos::create_new(log, 0, handle))
    return;
  std::uint32_t end = 0;
  if (dos::seek(handle, dos::from_end, 0, end))
    dos::write(handle, line, length, wrote, nullptr);
  dos::close(handle);
}

void set_fault_error() {
  dos::fail_with(dos::write_fault);
}

void stop_for_test() {
  // No test cuts the power under an MS-DOS run: the run goes on.
}

}  // namespace vornak
#endif
