// MS-DOS: what the test build's seam (system/fault.cpp) needs of DOS, and the copy of standard
// error that a test reads. Without VORNAK_FAULTS there is nothing here.

#ifdef VORNAK_FAULTS

#include <cstdint>

#include "system/dos/calls.h"
#include "system/dos/files.h"
#include "system/fault.h"

namespace vornak {

bool fault_setting(const char* name, char* value, std::size_t size) {
  return dos::environment(name, value, size);
}

void dos::log_standard_error(const char* bytes, std::size_t size) {
  // Outside the seam, as the stream's writes are.
  const OutsideSeam outside;
  char log[80];
  if (!environment("VORNAK_FAULT_LOG", log, sizeof log))
    return;
  std::uint16_t handle = 0;
  if (!open(log, for_writing, handle) && !create_new(log, 0, handle))
    return;
  std::uint32_t end = 0;
  std::uint16_t wrote = 0;
  if (seek(handle, from_end, 0, end))
    write(handle, bytes, static_cast<std::uint16_t>(size), wrote, nullptr);
  close(handle);
}

void report_fault(const char* line, std::size_t size) {
  std::uint16_t wrote = 0;
  dos::write(2, line, static_cast<std::uint16_t>(size), wrote, nullptr);
  dos::log_standard_error(line, size);
}

void set_fault_error() {
  dos::fail_with(dos::write_fault);
}

void stop_for_test() {
  // No test cuts the power under an MS-DOS run: the run goes on.
}

}  // namespace vornak
#endif
