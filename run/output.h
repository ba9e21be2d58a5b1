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
  File held;                   ///< the file at the name, locked for the run
  bool created = false;        ///< the run made it, only to hold its lock
  Replacement replacement;     ///< where the new bytes go, and how they take the name
  Stream stream;               ///< writes into `replacement.file`, which it only borrows
};

/// Opens the output at its name, creating it where it is missing; false when it cannot be opened.
bool open(Output& output);

/// Opens the output again at its name, which no longer leads to the file held (another run replaced or removed it); false when that open failed.
bool reopen(Output& output);

/// Readies the new file, or the output itself where it must be written in place; `stopped` is shared by the run's streams. False when neither can be had.
bool begin(Output& output, bool* stopped);

/// True once bytes of this run reached the output itself, written in place: the old bytes are gone.
bool changed_in_place(const Output& output);

/// Ends the writing: the buffer out, the output cut to its new length where written in place, the new file closed and the close checked. False when a byte may be lost (the stream says why).
bool finish_writing(Output& output);

/// Puts the new file in the place of the old one, which stays aside until settle(); true for an output written in place. False when the name is unchanged.
bool commit(Output& output);

/// Undoes commit(); false when the old file could not be put back.
bool undo(Output& output);

/// Removes the old file that commit() kept aside.
void settle(Output& output);

/// Removes the new file, if one is left, and the output itself where the run only created it.
void abandon(Output& output);

/// Closes the file held at the name; false when that failed for an output written in place, whose bytes may be lost only now.
bool close(Output& output);

}  // namespace vornak
