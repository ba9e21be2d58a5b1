#pragma once

#include "system/system.h"

namespace vornak {

/// Runs the tool with its first two arguments: the address list's name (nullptr when none was named, behind "--" when it looks like an option), or --help or --version; writes the four setup files into the current directory and returns the exit status, 0 or 1.
int run(Arguments arguments);

}  // namespace vornak
