#pragma once

// The run's state, and the loop over the list's entries that writes them into every output: the
// tool's speed is this loop's.

#include <new>
#include <type_traits>

#include "input/reader.h"
#include "run/failure.h"
#include "run/output_set.h"
#include "run/warnings.h"

namespace vornak {

/// Everything one run holds open.
struct RunState {
  Reader list;
  bool standard_input = false;  ///< the list is standard input, open before the run
  OutputSet outputs;            ///< for a check, streams with no file that count their bytes
  unsigned long entries = 0;    ///< written so far
};

/// Where a run's state is made: on its stack, or with `in_static_storage` in static storage.
// In static storage where the platform has it to spare: the buffers are larger than some
// limits that users set on the stack.
template <bool in_static_storage>
struct RunStateStorage {
  RunState state;
  /// The run's state, made with this storage.
  RunState& make() { return state; }
};

/// The run's state in static storage, which holds one run's at a time.
template <>
struct RunStateStorage<true> {
  /// Makes the one run's state anew; a run never destroys it.
  RunState& make() {
    static_assert(std::is_trivially_destructible_v<RunState>);
    alignas(RunState) static unsigned char storage[sizeof(RunState)];
    // Default-initialized, as on a stack: the buffers are left as they are.
    return *::new (static_cast<void*>(storage)) RunState;
  }
};

/// Writes the setup files from the whole open list into the open outputs, warning about its lines that are no address.
Failure write_all(RunState& state, Warnings& warnings);

}  // namespace vornak
