#pragma once

// What a check says once it has read the list: what the run would have written.

#include "run/console.h"
#include "run/output_set.h"

namespace vornak {

/// Says the result of a check: the entries, the warnings and the bytes that each of `outputs`, streams with no file, counted.
void say_checked(Console& console, unsigned long entries, unsigned long warnings, const OutputSet& outputs);

}  // namespace vornak
