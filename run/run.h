#pragma once

#include "system/process.h"

namespace vornak {

/// Runs the tool with the command line's arguments: the address list's name (behind "--" when it looks like an option), or an option; writes the four setup files into the current directory and returns the exit status, 0 or 1.
int run(Arguments arguments);

}  // namespace vornak
