#include "run/run.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "input/parser.h"
#include "input/reader.h"
#include "run/console.h"
#include "run/messages.h"
#include "system/system.h"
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
  std::array<File, 4> held;     ///< each output at its name, locked for the run
  std::array<bool, 4> created{};  ///< the run made the output only to hold its lock
  std::array<Replacement, 4> replacements;
  std::array<Stream, 4> outputs;  ///< where each output's new bytes go
  bool stopped = false;           ///< a write failed: nothing more goes to any file
};

/// How a run failed: the message, and whether standard error must show it too.
struct Failure {
  const Message* message = nullptr;
  bool on_standard_error = false;
};

/// Opens output `slot`; refuses one that is an earlier output, or standard output redirected into it.
Failure open_output_slot(Files& all, std::size_t slot) {
  if (!open_output(output_names[slot], all.held[slot], all.created[slot]))
    return {&output_open[slot]};
  for (std::size_t other = 0; other < output_names.size(); ++other) {
    if (other != slot && all.held[other].handle != -1 && same_regular_file(all.held[other], all.held[slot]))
      return {&output_open[std::max(slot, other)]};
  }
  // The banner would already be in the file, and the message would follow it there.
  if (same_regular_file(all.held[slot], standard_output()))
    return {&output_open[slot], true};
  return {};
}

/// Locks the four outputs in the order of what they are, so that no two runs wait for each other in a circle; false when the user stopped the run meanwhile.
bool lock_in_order(Files& all, bool& warned) {
  // Each identity asked once: a key that changed midway would be no order at all.
  std::array<Identity, 4> keys;
  for (std::size_t slot = 0; slot < keys.size(); ++slot)
    keys[slot] = identity_of(all.held[slot]);
  std::array<std::size_t, 4> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(keys[a].device, keys[a].high, keys[a].low, a) < std::tie(keys[b].device, keys[b].high, keys[b].low, b);
  });
  for (const std::size_t slot : order) {
    const Lock lock = lock_output(all.held[slot]);
    if (lock == Lock::interrupted)
      return false;
    if (lock == Lock::unavailable && !warned) {
      warned = true;
      const bool utf8 = messages_in_utf8();
      write_standard_error(utf8 ? no_locks.utf8 : no_locks.shift_jis);
      write_standard_error("\r\n");
    }
  }
  return true;
}

/// Locks the outputs; where a name no longer leads to its file once the lock is had (the run that held it replaced or removed it), opens the name again and locks anew.
Failure lock_outputs(Files& all) {
  bool warned = false;
  for (;;) {
    if (!lock_in_order(all, warned))
      return {&interruption};
    bool moved = false;
    for (std::size_t slot = 0; slot < output_names.size(); ++slot)
      moved = moved || !names_file(output_names[slot], all.held[slot]);
    if (!moved)
      return {};
    for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
      unlock_output(all.held[slot]);
      if (names_file(output_names[slot], all.held[slot]))
        continue;
      close_file(all.held[slot]);
      all.held[slot].handle = -1;
      if (const Failure failure = open_output_slot(all, slot); failure.message)
        return failure;
    }
  }
}

/// Opens the four outputs, once the list is open, and readies a new file for each; nothing is written before all of that has succeeded.
Failure open_all(Files& all, const char* list_name, bool list_opened) {
  if (!list_opened)
    return {interrupted() ? &interruption : &input_open};
  for (const char* name : output_names) {
    if (is_list(all.list.file, list_name, name))
      return {&same_file};
  }
  if (!wait_for_list(list_name, all.list.file))
    return {interrupted() ? &interruption : &input_open};
  for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
    if (const Failure failure = open_output_slot(all, slot); failure.message)
      return failure;
  }
  if (const Failure failure = lock_outputs(all); failure.message)
    return failure;
  for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
    if (!begin_replacement(slot, output_names[slot], all.held[slot], all.replacements[slot]))
      return {&output_open[slot]};
    all.outputs[slot].file = all.replacements[slot].file;
    all.outputs[slot].stopped = &all.stopped;
  }
  return {};
}

/// The first output, in the fixed order, that a write has failed on.
const Message* write_failure(const Files& all) {
  // Asked after every entry: one test of all four flags keeps that cheap when none is set.
  const auto& out = all.outputs;
  if (!out[0].failed && !out[1].failed && !out[2].failed && !out[3].failed)
    return nullptr;
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    if (all.outputs[slot].failed)
      return &output_write[slot];
  }
  return nullptr;
}

/// Writes the four setup files from the whole list.
const Message* write_all(Files& all) {
  auto& out = all.outputs;
  win32_header(out[win32]);
  win16_header(out[win16]);
  mac_header(out[mac]);
  javax_header(out[javax]);

  std::string_view text;
  Quad quad{};
  unsigned long number = 0;
  Decimal key;  // `number` as the registry keys write it
  while (next_entry(all.list, text)) {
    if (interrupted())
      return &interruption;
    if (number == max_entries)
      return &too_many;
    // Parsed first: the bytes that the parser read need no escape in the REGEDIT4 value.
    const std::size_t parsed = parse_quad(text.data(), quad);
    win32_entry(out[win32], key.text(), text, parsed);
    win16_entry(out[win16], key.text(), text);
    mac_entry(out[mac], quad);
    javax_entry(out[javax], text);
    ++number;
    count_up(key);
    if (const Message* failure = write_failure(all))
      return failure;
  }
  if (interrupted())
    return &interruption;
  if (all.list.failed)
    return &input_read;
  mac_close(out[mac], static_cast<unsigned>(number + 1));
  javax_close(out[javax]);
  return write_failure(all);
}

/// Puts every new file in the place of its output, in the fixed order, once all their bytes are out; the first output, in order, that could not be written or replaced.
const Message* replace_all(Files& all) {
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    Stream& stream = all.outputs[slot];
    flush(stream);
    // Written over in place and cut only now, as a file that cannot be replaced must be.
    if (all.replacements[slot].in_place && !cut_output(stream.file, stream.length))
      stream.failed = true;
  }
  if (const Message* failure = write_failure(all))
    return failure;
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    Replacement& replacement = all.replacements[slot];
    if (!replacement.in_place && !finish_replacement(slot, output_names[slot], all.held[slot], replacement))
      return &output_write[slot];
  }
  return nullptr;
}

/// Removes every new file not yet in place, and every output that the run created only to hold it.
void abandon_all(Files& all) {
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    Replacement& replacement = all.replacements[slot];
    if (!replacement.in_place && replacement.file.handle != -1)
      drop_replacement(slot, replacement);
    if (all.created[slot] && all.held[slot].handle != -1)
      remove_output(output_names[slot], all.held[slot]);
  }
}

/// Closes every file still open; the first output, in order, written in place whose bytes did not all reach it.
const Message* close_all(Files& all) {
  if (all.list.file.handle != -1)
    close_file(all.list.file);
  const Message* failure = nullptr;
  for (std::size_t slot = 0; slot < all.held.size(); ++slot) {
    if (all.held[slot].handle == -1)
      continue;
    // An output written in place is its own new file: its bytes may be lost only now.
    if (!close_file(all.held[slot]) && all.replacements[slot].in_place && failure == nullptr)
      failure = &output_write[slot];
  }
  return failure;
}

}  // namespace

int run(const char* list_name) {
  Console console = open_console();
  // The buffers are left as they are: only the bytes read or put into them are ever looked at.
  Files files;
  const bool list_opened = list_name != nullptr && open_list(list_name, files.list.file);
  // Refused before the banner, and on standard error alone: written to standard output, the
  // banner would become part of the list.
  if (list_opened && is_standard_output(files.list.file)) {
    write_standard_error(console.utf8 ? same_file.utf8 : same_file.shift_jis);
    write_standard_error("\r\n");
    close_file(files.list.file);
    return 1;
  }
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

  Failure failure = open_all(files, list_name, list_opened);
  if (!failure.message)
    failure.message = write_all(files);
  if (!failure.message)
    failure.message = replace_all(files);
  // A request to stop that came before the files were in place undoes the run.
  if (failure.message && interrupted())
    failure = {&interruption};
  if (failure.message)
    abandon_all(files);
  const Message* close_failure = close_all(files);
  if (!failure.message)
    failure.message = close_failure;

  const Message& result = failure.message ? *failure.message : success;
  say(console, result);
  if (failure.on_standard_error) {
    write_standard_error(console.utf8 ? result.utf8 : result.shift_jis);
    write_standard_error("\r\n");
  }
  const bool said_all = finish(console);
  if (failure.message == &interruption)
    end_interrupted();
  return said_all && !failure.message ? 0 : 1;
}

}  // namespace vornak
