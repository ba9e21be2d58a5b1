#include "run/output.h"

namespace vornak {

bool open(Output& output) {
  return open_output(output.name, output.held);
}

bool reopen(Output& output) {
  close_file(output.held);
  return open(output);
}

bool moved(const Output& output) {
  return output.held.is_open() ? !names_file(output.name, output.held) : !name_is_free(output.name);
}

bool begin(Output& output, bool* stopped) {
  if (!begin_replacement(output.name, output.held, output.replacement))
    return false;
  if (output.replacement.in_place != InPlace::no && !output.held.is_open()) {
    // No old file, and no new one may take the name: the output is made at its name and written there.
    if (!create_output(output.name, output.held))
      return false;
    output.created = true;
    output.replacement.file = output.held;
  }
  output.stream.file = output.replacement.file;
  output.stream.stopped = stopped;
  return true;
}

bool changed_in_place(const Output& output) {
  return output.replacement.in_place != InPlace::no && output.stream.length > 0;
}

bool finish_writing(Output& output) {
  Stream& stream = output.stream;
  flush(stream);
  if (stream.failed)
    return false;
  // Cut only now, once every byte is written: a file that cannot be replaced must be. Then
  // given back what its writes took, as a new file is.
  const bool in_place = output.replacement.in_place != InPlace::no;
  const bool done = (!in_place || (cut_file(stream.file, stream.length) && finish_in_place(output.held, output.replacement))) &&
                    finish_replacement(output.held, output.replacement);
  if (!done) {
    stream.failed = true;
    stream.error = last_error();
  }
  return done;
}

void remove_if_created(Output& output) {
  if (output.created && output.held.is_open())
    remove_created(output.name, output.held);
}

bool close(Output& output) {
  end_replacement(output.replacement);
  // An output written in place is its own new file: its bytes may be lost only now.
  return close_file(output.held) || output.replacement.in_place == InPlace::no;
}

}  // namespace vornak
