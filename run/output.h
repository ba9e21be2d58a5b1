#pragma once

// One setup file's whole life in a run: opened and locked at its name, written through a new
// file beside it, put in place once every output is whole (or put back when a later one cannot
// be), and closed.

#include "system/replace.h"
#include "writers/stream.h"

namespace vornak {

/// One output of the run.
struct Output {
  const char* name = nullptr;  ///< as the run opens it, in the current directory
  File held;                   ///< the file at the name, locked for the run; closed where nothing bears the name
  bool created = false;        ///< the run made it at its name, to be written there
  Replacement replacement;     ///< where the new bytes go, and how they take the name
  Stream stream;               ///< writes into `replacement.file`, which it only borrows
};

/// Opens the output at its name, leaving it closed where nothing bears the name; false when it cannot be opened.
bool open(Output& output);

/// Opens the output again at its name, which no longer leads to the file held; false when that failed.
bool reopen(Output& output);

/// True when the name no longer leads to the file held, or bears a file where it bore none.
bool moved(const Output& output);

/// Readies the new file, or the output itself where written in place, for a stream sharing `stopped`; false when neither can be had.
bool begin(Output& output, bool* stopped);

/// True once bytes of this run reached the output itself, written in place: the old bytes are gone.
bool changed_in_place(const Output& output);

/// Writes out the buffer, cuts the output written in place and gives it back what its writes took, and starts its bytes on their way to the disk; false when a byte may be lost.
bool finish_writing(Output& output);

/// Removes the output where the run only created it, to write it in place, and it still bears its name.
void remove_if_created(Output& output);

/// Closes the file held at the name; false when that failed for an output written in place.
bool close(Output& output);

}  // namespace vornak
