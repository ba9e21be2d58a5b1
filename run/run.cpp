#include "run/run.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "input/parser.h"
#include "input/reader.h"
#include "run/console.h"
#include "run/messages.h"
#include "run/options.h"
#include "run/output.h"
#include "run/warnings.h"
#include "system/files.h"
#include "system/process.h"
#include "writers/writers.h"

namespace vornak {

namespace {

enum Slot { win32, win16, mac, javax };

// The editions look for these names. The Mac table has no extension: on MS-DOS it was
// written as "ip_bcast.", whose point only marks the empty extension.
constexpr std::array<const char*, 4> output_names = {"ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"};

// The writers copy each entry's text 16 bytes at a time.
static_assert(short_text >= entry_chunk);

// The Mac table counts its records in two bytes, and record 0 is 255.255.255.255.
constexpr unsigned long max_entries = 65534;

/// Everything one run holds open.
struct Files {
  Reader list;
  std::array<Output, 4> outputs;
  bool stopped = false;  ///< a write failed: nothing more goes to any file
  bool mixed = false;    ///< an output already replaced could not be put back
};

/// How a run failed: the message, and what standard error says of it.
struct Failure {
  const Message* message = nullptr;
  const char* file = nullptr;      ///< the file it concerns, as the user named it or the tool writes it
  int error = 0;                   ///< the system's reason, where it gave one
  const Message* reason = nullptr;  ///< the tool's own reason, where the system gave none
};

/// The failure to open output `slot`, with the system's reason.
Failure open_failure(std::size_t slot) {
  return {output_open[slot], output_names[slot], last_error()};
}

/// The failure to write output `slot`, with the reason its stream or the system gave.
Failure write_failure(const Files& all, std::size_t slot) {
  const Stream& stream = all.outputs[slot].stream;
  return {output_write[slot], output_names[slot], stream.failed ? stream.error : last_error()};
}

/// The first output, in the fixed order, that a write has failed on.
// Cold: kept out of the loop over the entries, which only tests the flag that a failed write sets.
[[gnu::cold]] Failure first_write_failure(const Files& all) {
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    if (all.outputs[slot].stream.failed)
      return write_failure(all, slot);
  }
  return {};
}

/// Refuses, before the banner, a run whose standard output or standard error is the list or an output: what the run said would go into that file.
bool refuse_standard_streams(const Console& console, const char* list_name) {
  const std::array<const char*, 5> names = {list_name, output_names[0], output_names[1], output_names[2], output_names[3]};
  for (const bool error : {false, true}) {
    for (std::size_t at = 0; at < names.size(); ++at) {
      if (!standard_stream_is(error, names[at]))
        continue;
      const Message& message = at == 0 ? same_file : *output_open[at - 1];
      // Said where it does no harm: on the other stream.
      if (error) {
        Console quiet = console;
        say(quiet, message);
        finish(quiet);
      } else {
        tell(console, message);
        tell(names[at], text_of(console, standard_output_there, true));
      }
      return true;
    }
  }
  return false;
}

/// Refuses output `slot` where it is another output.
Failure check_distinct(const Files& all, std::size_t slot) {
  const Output& output = all.outputs[slot];
  for (std::size_t other = 0; other < all.outputs.size(); ++other) {
    if (other != slot && all.outputs[other].held.is_open() && same_regular_file(all.outputs[other].held, output.held)) {
      const std::size_t later = std::max(slot, other);
      return {output_open[later], output_names[later], 0, &same_as_output};
    }
  }
  return {};
}

/// Locks the four outputs in the order of what they are, so that no two runs wait for each other in a circle; false when the user stopped the run meanwhile.
bool lock_in_order(Files& all, const Console& console, bool& warned, bool& said_waiting) {
  // Each identity asked once: a key that changed midway would be no order at all.
  std::array<Identity, 4> keys;
  for (std::size_t slot = 0; slot < keys.size(); ++slot)
    keys[slot] = identity_of(all.outputs[slot].held);
  std::array<std::size_t, 4> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(keys[a], a) < std::tie(keys[b], b);
  });
  for (const std::size_t slot : order) {
    const File held = all.outputs[slot].held;
    Lock lock = lock_file(held, false);
    if (lock == Lock::busy) {
      // Said once, before the wait: a run that only waited would look hung.
      if (!said_waiting)
        tell(console, waiting);
      said_waiting = true;
      lock = lock_file(held, true);
    }
    if (lock == Lock::interrupted)
      return false;
    if (lock == Lock::unavailable && !warned) {
      warned = true;
      tell(console, no_locks);
    }
  }
  return true;
}

/// Locks the outputs; where a name no longer leads to its file once the lock is had (the run that held it replaced or removed it), opens the name again and locks anew.
Failure lock_outputs(Files& all, const Console& console) {
  bool warned = false;
  bool said_waiting = false;
  for (;;) {
    if (!lock_in_order(all, console, warned, said_waiting))
      return {&interruption};
    std::array<bool, 4> moved{};
    for (std::size_t slot = 0; slot < moved.size(); ++slot)
      moved[slot] = !names_file(all.outputs[slot].name, all.outputs[slot].held);
    if (std::find(moved.begin(), moved.end(), true) == moved.end())
      return {};
    for (std::size_t slot = 0; slot < moved.size(); ++slot) {
      unlock_file(all.outputs[slot].held);
      if (!moved[slot])
        continue;
      if (!reopen(all.outputs[slot]))
        return open_failure(slot);
      if (const Failure failure = check_distinct(all, slot); failure.message)
        return failure;
    }
  }
}

/// Says, before anything is written, that an output with bytes of its own is written over where it stands, and why: a run that fails then cannot give it back its old bytes.
void note_in_place(const Output& output, const Console& console) {
  const Message* why = nullptr;
  switch (output.replacement.in_place) {
    case InPlace::other_names:
      why = &in_place_other_names;
      break;
    case InPlace::owner:
      why = &in_place_owner;
      break;
    case InPlace::access_list:
      why = &in_place_attributes;
      break;
    case InPlace::folder:
      why = &in_place_folder;
      break;
    case InPlace::no:
    case InPlace::not_regular:
      // A device or a pipe keeps no bytes that a run could lose.
      break;
  }
  if (why != nullptr)
    tell(output.name, text_of(console, *why, true));
}

/// Opens the four outputs, once the list is open, and readies a new file for each; nothing is written before all of that has succeeded.
Failure open_all(Files& all, const char* list_name, const Console& console) {
  for (const char* name : output_names) {
    if (is_list(all.list.file, name))
      return {&same_file, list_name, 0, &list_is_output};
  }
  if (!wait_for_list(list_name, all.list.file))
    return interrupted() ? Failure{&interruption} : Failure{&input_open, list_name, last_error()};
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    all.outputs[slot].name = output_names[slot];
    if (!open(all.outputs[slot]))
      return open_failure(slot);
    if (const Failure failure = check_distinct(all, slot); failure.message)
      return failure;
  }
  if (const Failure failure = lock_outputs(all, console); failure.message)
    return failure;
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    if (!begin(all.outputs[slot], &all.stopped))
      return open_failure(slot);
  }
  for (const Output& output : all.outputs)
    note_in_place(output, console);
  return {};
}

/// Writes the four setup files from the whole list, warning about its lines that are no address.
Failure write_all(Files& all, Warnings& warnings) {
  Stream& to_win32 = all.outputs[win32].stream;
  Stream& to_win16 = all.outputs[win16].stream;
  Stream& to_mac = all.outputs[mac].stream;
  Stream& to_javax = all.outputs[javax].stream;
  win32_header(to_win32);
  win16_header(to_win16);
  mac_header(to_mac);
  javax_header(to_javax);

  std::string_view text;
  Quad quad{};
  unsigned long number = 0;
  Decimal key;  // `number` as the registry keys write it
  bool address = false;
  // Parsed as it is read: the bytes that the parser read need no escape in the REGEDIT4 value.
  Parsed parsed{};
  while (next_parsed_entry(all.list, text, quad, parsed)) {
    if (interrupted())
      return {&interruption};
    if (number == max_entries)
      return {&too_many, warnings.list_name, 0, &more_than_most};
    win32_entry(to_win32, key.text(), text, parsed.read);
    win16_entry(to_win16, key.text(), text);
    mac_entry(to_mac, quad);
    javax_entry(to_javax, text);
    ++number;
    count_up(key);
    // Set by the first write that fails.
    if (all.stopped)
      return first_write_failure(all);
    address = parsed.address;
    note_entry(warnings, all.list, text, quad, address);
  }
  if (interrupted())
    return {&interruption};
  if (all.list.failed)
    return {&input_read, warnings.list_name, all.list.error};
  finish_warnings(warnings, all.list, text, quad, address);
  mac_close(to_mac, static_cast<unsigned>(number + 1));
  javax_close(to_javax);
  return first_write_failure(all);
}

/// Everything that can fail without changing a name: the last bytes out, every output written in place cut, every new file closed, every old file found movable, and no request to stop.
Failure finish_all(Files& all) {
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    if (!finish_writing(all.outputs[slot]))
      return write_failure(all, slot);
  }
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    const Output& output = all.outputs[slot];
    if (output.replacement.in_place == InPlace::no && !can_put_in_place(output.replacement))
      return {output_write[slot], output_names[slot], last_error()};
  }
  if (interrupted())
    return {&interruption};
  return {};
}

/// Puts every new file in the place of its output, in the fixed order; where one cannot be, those already in place are put back, last first, so that the folder holds the old files.
Failure commit_all(Files& all, const Console& console) {
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    if (commit(all.outputs[slot]))
      continue;
    const Failure failure = {output_write[slot], output_names[slot], last_error()};
    for (std::size_t back = slot; back-- > 0;) {
      // Rare, and said: this one file stays new beside old ones.
      if (!undo(all.outputs[back])) {
        all.mixed = true;
        tell(output_names[back], text_of(console, not_put_back, true));
      }
    }
    return failure;
  }
  for (Output& output : all.outputs)
    settle(output);
  return {};
}

/// Removes every new file not yet in place, and every output that the run created only to hold it.
void abandon_all(Files& all) {
  for (Output& output : all.outputs)
    abandon(output);
}

/// Closes every file still open; the first output, in order, written in place whose bytes did not all reach it.
Failure close_all(Files& all) {
  close_file(all.list.file);
  Failure failure;
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    if (!close(all.outputs[slot]) && failure.message == nullptr)
      failure = {output_write[slot], output_names[slot], last_error()};
  }
  return failure;
}

/// True once an output written in place has taken bytes of this run.
bool any_changed_in_place(const Files& all) {
  return std::any_of(all.outputs.begin(), all.outputs.end(), [](const Output& output) { return changed_in_place(output); });
}

/// Answers --help and --version, which write no file.
int answer(Console& console, Request request) {
  for (const auto line : banner)
    say(console, line);
  if (request == Request::show_help) {
    say(console, usage);
    say(console, help);
  } else {
    say(console, licence);
  }
  return finish(console) ? 0 : 1;
}

/// Writes the setup files from the open list and undoes what it can of a run that fails.
Failure write_setup_files(Files& files, const char* list_name, const Console& console, Warnings& warnings) {
  Failure failure = open_all(files, list_name, console);
  if (!failure.message)
    failure = write_all(files, warnings);
  if (!failure.message)
    failure = finish_all(files);
  if (!failure.message)
    failure = commit_all(files, console);
  // A request to stop that came before the files were in place undoes the run, unless an
  // output could not be put back: then the failure that changed it is what the user must read.
  if (failure.message && interrupted() && !files.mixed)
    failure = {&interruption};
  if (failure.message)
    abandon_all(files);
  // An output written in place cannot be given back its old bytes.
  if (failure.message == &interruption && any_changed_in_place(files))
    failure = {&interruption_in_place};
  const Failure close_failure = close_all(files);
  return failure.message ? failure : close_failure;
}

}  // namespace

int run(Arguments arguments) {
  Console console = open_console();
  const Options options = read_options(arguments, slash_marks_options());
  if (options.request != Request::write)
    return answer(console, options.request);
  const char* const list_name = options.list != nullptr ? expand_wildcard(options.list) : nullptr;
  // Refused before the banner, and on the other stream alone: written where it goes, the banner
  // would become part of the list or of a file the user has.
  if (list_name != nullptr && refuse_standard_streams(console, list_name))
    return 1;
  // The buffers are left as they are: only the bytes read or put into them are ever looked at.
  Files files;
  const bool list_opened = list_name != nullptr && open_list(list_name, files.list.file);
  const int list_error = list_opened ? 0 : last_error();
  for (const auto line : banner)
    say(console, line);
  if (list_name == nullptr) {
    say(console, no_argument);
    say(console, usage);
    finish(console);
    return 1;
  }
  // Shown before the files are opened: a run may wait there for another one to finish.
  flush(console);

  Warnings warnings{&console, list_name, 0, 0, {}};
  Failure failure;
  if (!list_opened) {
    failure = interrupted() ? Failure{&interruption} : Failure{&input_open, list_name, list_error};
    close_file(files.list.file);
  } else {
    failure = write_setup_files(files, list_name, console, warnings);
  }

  tell_held_back(warnings);
  const Message& result = failure.message ? *failure.message : success;
  say(console, result);
  // Which file, and why: the system's own reason, or the tool's where it gave none.
  if (failure.file != nullptr && (failure.error != 0 || failure.reason != nullptr))
    tell(failure.file, failure.reason ? text_of(console, *failure.reason, true) : error_text(failure.error));
  const bool said_all = finish(console);
  if (failure.message == &interruption || failure.message == &interruption_in_place)
    end_interrupted();
  return said_all && !failure.message ? 0 : 1;
}

}  // namespace vornak
