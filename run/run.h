#pragma once

namespace vornak {

/// Runs the tool on the address list `list_name` (nullptr when none was named), writing the four setup files into the current directory; returns the exit status, 0 or 1.
int run(const char* list_name);

}  // namespace vornak
