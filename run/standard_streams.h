#pragma once

// The refusal of a run whose standard output or standard error goes into a file it reads or writes.

#include "run/console.h"
#include "run/entries.h"

namespace vornak {

/// Refuses a run whose standard output or standard error is the list, or with `outputs` an output: says why on the other stream; true when refused.
// What the run said would go into that file. The list is asked of where the run started, the
// outputs of the folder it writes in.
bool refuse_standard_streams(const Console& console, const char* list_name, const RunState& state, bool list_opened,
                             bool outputs);

}  // namespace vornak
