#pragma once

// What the two POSIX platform files share.

#include <cstddef>

namespace vornak {

/// Writes all of `bytes` to the descriptor `to`, again after a signal that asks no stop; false when they did not all arrive. The test build's seam knows the call as `call`.
bool write_fd(int to, const char* bytes, std::size_t size, const char* call);

/// True once a signal has asked the run to stop.
bool stop_requested();

}  // namespace vornak
