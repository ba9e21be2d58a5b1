#pragma once

namespace vornak {

/// Runs the tool on the address list named by `argv[1]`, writing the four setup files into the current directory; returns the exit status, 0 or 1.
int run(int argc, char** argv);

}  // namespace vornak
