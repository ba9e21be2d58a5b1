#include "run/output_set.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "system/edition.h"
#include "system/files.h"
#include "system/process.h"

namespace vornak {

namespace {

/// The failure to open output `slot`, with the system's reason.
Failure open_failure(std::size_t slot) {
  return {setup_files[slot].cannot_open, setup_files[slot].name, last_error()};
}

/// The failure to write output `slot`, with the system's reason.
Failure write_failure(std::size_t slot) {
  return {setup_files[slot].cannot_write, setup_files[slot].name, last_error()};
}

/// Refuses output `slot` where it is another output.
Failure check_distinct(const OutputSet& outputs, std::size_t slot) {
  const Output& output = outputs.each[slot];
  if (!output.held.is_open())
    return {};
  for (std::size_t other = 0; other < outputs.each.size(); ++other) {
    if (other != slot && outputs.each[other].held.is_open() && same_regular_file(outputs.each[other].held, output.held)) {
      const std::size_t later = std::max(slot, other);
      return {setup_files[later].cannot_open, setup_files[later].name, 0, &same_as_output};
    }
  }
  return {};
}

/// Takes a lock by `take` (waiting or not), saying once that the run waits; false when the user stopped the run meanwhile.
template <typename Take>
bool take_lock(Take take, const Console& console, bool& said_waiting, bool& unavailable) {
  Lock lock = take(false);
  if (lock == Lock::busy) {
    // Said once, before the wait: a run that only waited would look hung.
    if (!said_waiting)
      tell(console, waiting);
    said_waiting = true;
    lock = take(true);
  }
  unavailable = unavailable || lock == Lock::unavailable;
  return lock != Lock::interrupted;
}

/// Locks the outputs in the order of what they are; false when the user stopped the run meanwhile.
// One order for every run, so that no two runs wait for each other in a circle.
bool lock_in_order(OutputSet& outputs, const Console& console, bool& said_waiting, bool& unavailable) {
  std::array<std::size_t, format_count> order;
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Where every file has the same identity, the order is the slots'.
  if constexpr (files_have_identity) {
    // Each identity asked once: a key that changed midway would be no order at all.
    std::array<Identity, format_count> keys;
    for (std::size_t slot = 0; slot < keys.size(); ++slot)
      keys[slot] = identity_of(outputs.each[slot].held);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::tie(keys[a], a) < std::tie(keys[b], b);
    });
  }
  for (const std::size_t slot : order) {
    const File held = outputs.each[slot].held;
    if (held.is_open() && !take_lock([&](bool wait) { return lock_file(held, wait); }, console, said_waiting, unavailable))
      return false;
  }
  return true;
}

/// True when some output's name bears no file.
bool any_free(const OutputSet& outputs) {
  return std::any_of(outputs.each.begin(), outputs.each.end(), [](const Output& output) { return !output.held.is_open(); });
}

/// Locks the folder's names, then the outputs, opening again and locking anew where a name no
/// longer leads to its file or bears one where it bore none.
// The run that held the lock may have replaced, removed or made the file meanwhile. The folder
// comes first and stays held, so that no run waits for it while holding a file.
Failure lock_outputs(OutputSet& outputs, const Console& console) {
  bool said_waiting = false;
  bool folder_unavailable = false;
  bool file_unavailable = false;
  if (!take_lock([&](bool wait) { return lock_folder(outputs.folder, wait); }, console, said_waiting, folder_unavailable))
    return {&interruption};
  for (;;) {
    if (!lock_in_order(outputs, console, said_waiting, file_unavailable))
      return {&interruption};
    std::array<bool, format_count> moved_now{};
    for (std::size_t slot = 0; slot < moved_now.size(); ++slot)
      moved_now[slot] = moved(outputs.each[slot]);
    if (std::find(moved_now.begin(), moved_now.end(), true) == moved_now.end())
      break;
    for (std::size_t slot = 0; slot < moved_now.size(); ++slot) {
      if (outputs.each[slot].held.is_open())
        unlock_file(outputs.each[slot].held);
      if (!moved_now[slot])
        continue;
      if (!reopen(outputs.each[slot]))
        return open_failure(slot);
      if (const Failure failure = check_distinct(outputs, slot); failure.message)
        return failure;
    }
  }
  // Without the folder's lock, a name that bears no file is what two runs could both take.
  if (file_unavailable || (folder_unavailable && any_free(outputs)))
    tell(console, no_locks);
  return {};
}

/// Says that an output with bytes of its own is written over where it stands, and why.
// Said before anything is written: a run that fails then cannot give it back its old bytes.
void tell_in_place(const Output& output, const Console& console) {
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

/// The outputs as the replacement of them all takes them.
// Out of line: its copies, inlined where the run asks for them, took more of MS-DOS's one
// segment than its calls.
[[gnu::noinline]] std::array<Pending, format_count> pending(OutputSet& outputs) {
  std::array<Pending, format_count> each{};
  for (std::size_t slot = 0; slot < each.size(); ++slot)
    each[slot] = {&outputs.each[slot].replacement, &outputs.each[slot].held};
  return each;
}

}  // namespace

Failure open_each_output(OutputSet& outputs) {
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    outputs.each[slot].name = setup_files[slot].name;
    if (!open(outputs.each[slot]))
      return open_failure(slot);
    if (const Failure failure = check_distinct(outputs, slot); failure.message)
      return failure;
  }
  return {};
}

bool some_output_is(const OutputSet& outputs, File file) {
  return std::any_of(outputs.each.begin(), outputs.each.end(),
                     [&](const Output& output) { return output.held.is_open() && same_regular_file(output.held, file); });
}

Failure ready_outputs(OutputSet& outputs, const Console& console) {
  if (const Failure failure = lock_outputs(outputs, console); failure.message)
    return failure;
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    if (!begin(outputs.each[slot], &outputs.stopped))
      return open_failure(slot);
  }
  for (const Output& output : outputs.each)
    tell_in_place(output, console);
  return {};
}

void take_buffer_pages(OutputSet& outputs) {
  // Buffers on the stack share its pages, which the stack's own growth takes.
  if constexpr (buffers_in_static_storage)
    take_pages(&outputs, sizeof outputs);
}

Failure first_write_failure(const OutputSet& outputs) {
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    if (const Stream& stream = outputs.each[slot].stream; stream.failed)
      return {setup_files[slot].cannot_write, setup_files[slot].name, stream.error};
  }
  return {};
}

Failure finish_outputs(OutputSet& outputs) {
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    // The stream says why, and none before it failed.
    if (!finish_writing(outputs.each[slot]))
      return first_write_failure(outputs);
  }
  const std::size_t failed = secure_all(pending(outputs));
  return failed == no_output ? Failure{} : write_failure(failed);
}

Failure commit_outputs(OutputSet& outputs, const Console& console) {
  const Committed committed = commit_all(pending(outputs));
  if (committed.failed != no_output) {
    const Failure failure = write_failure(committed.failed);
    for (std::size_t back = committed.failed; back-- > 0;) {
      // Rare, and said: this one file stays new beside old ones.
      if ((committed.not_put_back & (1U << back)) != 0) {
        outputs.mixed = true;
        tell(setup_files[back].name, text_of(console, not_put_back, true));
      }
    }
    return failure;
  }
  if (committed.names_unsure != no_output)
    return {&names_not_durable, setup_files[committed.names_unsure].name, last_error()};
  return {};
}

[[gnu::noinline]] bool abandon_outputs(OutputSet& outputs) {
  bool changed = false;
  for (const Output& output : outputs.each)
    changed = changed || changed_in_place(output);
  abandon_all(pending(outputs));
  for (Output& output : outputs.each)
    remove_if_created(output);
  return changed;
}

void tell_left(const OutputSet& outputs, const Console& console) {
  // In the order of Holds.
  static const Message* const holding[] = {&left_old, &left_only_old, &left_new, &left_nothing, &left_another};
  for (const Output& output : outputs.each) {
    const Replacement& replacement = output.replacement;
    for (std::size_t at = 0; at < replacement.left_count; ++at) {
      const Left& left = replacement.left[at];
      tell(shown_name(replacement, left), text_of(console, *holding[static_cast<int>(left.holds)], true));
    }
  }
}

Failure close_outputs(OutputSet& outputs) {
  Failure failure;
  close_file(outputs.folder);
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    if (!close(outputs.each[slot]) && failure.message == nullptr)
      failure = write_failure(slot);
  }
  return failure;
}

}  // namespace vornak
