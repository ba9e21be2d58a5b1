#pragma once

#include "system/process.h"

namespace vornak {

/// Runs the tool on the command line's arguments, an option or the list's name; the exit status, 0 or 1.
// The setup files go into the current directory.
int run(Arguments arguments);

}  // namespace vornak
