#pragma once

// The test build's seam: every call the tool makes to the system can be made to fail, so that
// the tests can show what a run does when any one of them does.

#include <cstddef>

#include "system/decimal.h"

namespace vornak {

/// Room for the line that fault_line() makes.
constexpr std::size_t fault_line_size = 96;

/// Makes "vornak: test fault at call N (`call`)" and a CR LF at `line`, N being `count`; its length.
inline std::size_t fault_line(unsigned long count, const char* call, char (&line)[fault_line_size]) {
  std::size_t used = 0;
  for (const char* at = "vornak: test fault at call "; *at != '\0'; ++at)
    line[used++] = *at;
  used += decimal(count, line + used);
  line[used++] = ' ';
  line[used++] = '(';
  for (const char* at = call; *at != '\0' && used < fault_line_size - 3; ++at)
    line[used++] = *at;
  line[used++] = ')';
  line[used++] = '\r';
  line[used++] = '\n';
  return used;
}

#ifdef VORNAK_FAULTS
/// True when this call to the system, counted from 1, is the one VORNAK_FAIL_CALL names.
/// Before the call that VORNAK_STOP_CALL names, the run stops itself. A failing call says "vornak: test fault at call N (`call`)" and sets the platform's last error.
bool injected_fault(const char* call);

/// True where the test build acts as if the file system had no `feature` ("exchange", "link"), as VORNAK_LACKS names them.
bool lacks(const char* feature);

// What each platform gives the seam.

/// Copies the environment variable `name` into `value`, cut to fit; false when it is not set.
bool fault_setting(const char* name, char* value, std::size_t size);

/// Tells `line` where the test reads it (standard error; on MS-DOS also a log file), outside the seam.
void report_fault(const char* line, std::size_t size);

/// Sets the platform's last error to what an injected fault reports.
void set_fault_error();

/// Stops the run until the test lets it go on or ends it (VORNAK_STOP_CALL), where the platform can.
void stop_for_test();
#else
/// Never, outside the test build.
constexpr bool injected_fault(const char* /*call*/) {
  return false;
}

/// Never, outside the test build.
constexpr bool lacks(const char* /*feature*/) {
  return false;
}
#endif

}  // namespace vornak
