#pragma once

#include "system/process.h"

namespace vornak {

/// Runs the tool on the command line's arguments, options and the list's name; the exit status: 0, 1, or 2 for a check that failed.
// The setup files go into the current directory. One run at a time in a process: on some
// platforms every run uses the same buffers.
int run(Arguments arguments);

}  // namespace vornak
