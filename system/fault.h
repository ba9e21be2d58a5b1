#pragma once

// The test build's seam: every call the tool makes to the system can be made to fail, so that
// the tests can show what a run does when any one of them does.

namespace vornak {

#ifdef VORNAK_FAULTS
/// True when this call to the system, counted from 1, is the one that VORNAK_FAIL_CALL names; it then says "vornak: test fault at call N (`call`)" on standard error.
bool injected_fault(const char* call);

/// True where the test build acts as if the file system had no `feature` ("exchange", "link"), as VORNAK_LACKS names them.
bool lacks(const char* feature);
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
