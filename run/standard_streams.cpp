#include "run/standard_streams.h"

#include <cstddef>

#include "run/messages.h"
#include "system/files.h"
#include "writers/formats.h"

namespace vornak {

namespace {

/// True when standard output (`error` false) or standard error is the list.
// Asked of the open list, never of its name: a second open would be a second reader, which a
// FIFO's writer or a pipe's server takes for the run's and writes to.
bool stream_is_list(bool error, const char* list_name, const RunState& state, bool list_opened) {
  if (list_opened)
    return standard_stream_is_list(error, state.list.file);
  // Standard input has no name to ask of.
  return !state.standard_input && standard_stream_is(error, list_name);
}

}  // namespace

bool refuse_standard_streams(const Console& console, const char* list_name, const RunState& state, bool list_opened,
                             bool outputs) {
  for (const bool error : {false, true}) {
    // The list alone, or the outputs in order.
    for (std::size_t at = outputs ? 1 : 0; at <= (outputs ? setup_files.size() : 0); ++at) {
      const char* const name = at == 0 ? list_name : setup_files[at - 1].name;
      if (at == 0 ? !stream_is_list(error, list_name, state, list_opened) : !standard_stream_is(error, name))
        continue;
      const Message& result = at == 0 ? same_file : *setup_files[at - 1].cannot_open;
      const Message& reason = error ? standard_error_there : standard_output_there;
      // Said where it does no harm, on the other stream: the reason, then the result, as every failure says them.
      if (error) {
        Console quiet = console;
        say_about(quiet, name, text_of(quiet, reason, false));
        say(quiet, result);
        finish(quiet);
      } else {
        tell(name, text_of(console, reason, true));
        tell(console, result);
      }
      return true;
    }
  }
  return false;
}

}  // namespace vornak
