// The test build's seam (VORNAK_FAULTS): VORNAK_FAIL_CALL=N fails the N-th call to the system
// ("N,M" the M-th too), and VORNAK_LACKS makes the file system seem to lack a feature. Without
// VORNAK_FAULTS there is nothing here.

#ifdef VORNAK_FAULTS

#include "system/fault.h"

namespace vornak {

namespace {

/// True when `text` holds `word`; MS-DOS has no C library to ask.
bool holds(const char* text, const char* word) {
  for (; *text != '\0'; ++text) {
    std::size_t at = 0;
    while (word[at] != '\0' && text[at] == word[at])
      ++at;
    if (word[at] == '\0')
      return true;
  }
  return false;
}

}  // namespace

bool injected_fault(const char* call) {
  static unsigned long count = 0;
  // The calls that fail, as VORNAK_FAIL_CALL lists them ("7" or "7,12"); 0 for none.
  static unsigned long failing[4] = {};
  // The call before which the run stops itself, as VORNAK_STOP_CALL names it; 0 for none.
  static unsigned long stopping = 0;
  static bool read = false;
  // The report's own calls are neither counted nor failed.
  static bool reporting = false;
  if (reporting)
    return false;
  if (!read) {
    read = true;
    char digits[48];
    if (fault_setting("VORNAK_FAIL_CALL", digits, sizeof digits)) {
      std::size_t at = 0;
      for (const char* digit = digits; *digit != '\0' && at < 4; ++digit) {
        if (*digit >= '0' && *digit <= '9') {
          failing[at] = failing[at] * 10 + static_cast<unsigned long>(*digit - '0');
        } else if (*digit == ',') {
          ++at;
        }
      }
    }
    if (fault_setting("VORNAK_STOP_CALL", digits, sizeof digits)) {
      for (const char* digit = digits; *digit >= '0' && *digit <= '9'; ++digit)
        stopping = stopping * 10 + static_cast<unsigned long>(*digit - '0');
    }
  }
  if (failing[0] == 0 && stopping == 0)
    return false;
  ++count;
  // Held where it stands, for a test that cuts the power to the disk at this moment.
  if (count == stopping)
    stop_for_test();
  bool fails = false;
  for (const unsigned long number : failing)
    fails = fails || number == count;
  if (!fails)
    return false;
  // Told at once, so that a test sees which call failed whatever follows.
  char line[fault_line_size];
  const std::size_t used = fault_line(count, call, line);
  reporting = true;
  report_fault(line, used);
  reporting = false;
  set_fault_error();
  return true;
}

bool lacks(const char* feature) {
  char lacking[64];
  return fault_setting("VORNAK_LACKS", lacking, sizeof lacking) && holds(lacking, feature);
}

}  // namespace vornak

#endif
