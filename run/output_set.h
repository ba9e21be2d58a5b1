#pragma once

// The run's outputs, one per row of writers/formats.h and in its order, taken through their life
// together: opened, found distinct, locked, written, finished, put in place all or none, closed.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "run/console.h"
#include "run/failure.h"
#include "run/output.h"
#include "writers/formats.h"

namespace vornak {

/// Every output of a run.
struct OutputSet {
  std::array<Output, format_count> each;  ///< in the order of the table of formats
  bool stopped = false;  ///< a write failed: nothing more goes to any file
  bool mixed = false;    ///< an output already replaced could not be put back
  File folder;           ///< holds the current folder's names for the run, against other runs
};

/// Opens every output at its name, and refuses one that is another output.
Failure open_each_output(OutputSet& outputs);

/// True when an open output is the open `file`, a plain file (see same_regular_file()).
bool some_output_is(const OutputSet& outputs, File file);

/// Locks and readies every output that open_each_output() opened, then says which are written in place.
Failure ready_outputs(OutputSet& outputs, const Console& console);

/// True when some output's buffer is full, in one test for them all (see writers/stream.h).
inline bool some_full(const OutputSet& outputs) {
  // Written out as one OR and one compare, not as a loop over the outputs: every entry pays
  // for this test, and a loop would be one per output.
  return [&]<std::size_t... at>(std::index_sequence<at...>) {
    return (outputs.each[at].stream.used | ...) >= buffer_size;
  }(std::make_index_sequence<format_count>());
}

/// How many entries every output's buffer takes from where it is filled before one is full; none where one is.
inline unsigned long entries_with_room(const OutputSet& outputs) {
  unsigned long entries = max_entries;
  for_each_format([&](auto at) {
    // Each entry starts where the buffer is not full, and its copies' slack is in the room behind.
    const std::size_t used = outputs.each[at].stream.used;
    entries = used < buffer_size ? std::min<unsigned long>(entries, (buffer_size - 1 - used) / format<at>.most + 1) : 0;
  });
  return entries;
}

/// How many bytes of an output go out between two starts of its writeback to the disk.
// Started as the run goes, the disk takes the bytes while the run makes the next ones, as it
// does for a program that writes one file after another; started at every buffer, each start
// costs the run more processor time than the disk gives back.
constexpr std::uint64_t sent_every = std::uint64_t{1} << 20;
static_assert(sent_every % buffer_size == 0);

/// True until the first buffer of any output goes out.
inline bool nothing_sent(const OutputSet& outputs) {
  return [&]<std::size_t... at>(std::index_sequence<at...>) {
    return (outputs.each[at].stream.offset | ...) == 0;
  }(std::make_index_sequence<format_count>());
}

/// Asks for every page of the outputs' buffers that no entry has reached yet, at once.
// Cold: once a run.
[[gnu::cold]] void take_buffer_pages(OutputSet& outputs);

/// Writes out every full buffer, so that each output takes an entry of any format.
inline void make_room(OutputSet& outputs) {
  // A list that fills one buffer fills them all, and a page fault for each of their pages costs
  // more than one request for them all; a short list reaches few of them and asks nothing.
  if constexpr (buffers_in_static_storage) {
    if (nothing_sent(outputs))
      take_buffer_pages(outputs);
  }
  for (Output& output : outputs.each) {
    if (output.stream.used >= buffer_size) {
      spill(output.stream);
      if (output.stream.offset % sent_every == 0)
        send_written(output);
    }
  }
}

/// The first output, in order, that a write failed on; none when no write failed.
// Cold: kept out of the loop over the entries, which only tests the flag a failed write sets.
[[gnu::cold]] Failure first_write_failure(const OutputSet& outputs);

/// Ends every output's writing and checks that each new file can take its output's place.
Failure finish_outputs(OutputSet& outputs);

/// Puts every new file in its output's place, in order; where one cannot be, puts back those before it.
Failure commit_outputs(OutputSet& outputs, const Console& console);

/// Removes every new file not in place, and every output the run created only to lock it; true when an output written in place has taken bytes of this run, which stay.
bool abandon_outputs(OutputSet& outputs);

/// Names on standard error every file that the run could not remove or put back, with what it holds.
void tell_left(const OutputSet& outputs, const Console& console);

/// Closes every output; the first, in order, written in place whose bytes may be lost.
Failure close_outputs(OutputSet& outputs);

}  // namespace vornak
