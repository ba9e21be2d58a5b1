#include "run/output_set.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "system/edition.h"
#include "system/files.h"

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
  for (std::size_t other = 0; other < outputs.each.size(); ++other) {
    if (other != slot && outputs.each[other].held.is_open() && same_regular_file(outputs.each[other].held, output.held)) {
      const std::size_t later = std::max(slot, other);
      return {setup_files[later].cannot_open, setup_files[later].name, 0, &same_as_output};
    }
  }
  return {};
}

/// Locks the outputs in the order of what they are; false when the user stopped the run meanwhile.
// One order for every run, so that no two runs wait for each other in a circle.
bool lock_in_order(OutputSet& outputs, const Console& console, bool& warned, bool& said_waiting) {
  // Each identity asked once: a key that changed midway would be no order at all.
  std::array<Identity, format_count> keys;
  for (std::size_t slot = 0; slot < keys.size(); ++slot)
    keys[slot] = identity_of(outputs.each[slot].held);
  std::array<std::size_t, format_count> order;
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(keys[a], a) < std::tie(keys[b], b);
  });
  for (const std::size_t slot : order) {
    const File held = outputs.each[slot].held;
    Lock lock = lock_file(held, false);
    if (lock == Lock::busy) {
      // Said once, before the wait: a run that only waited would look hung.
      if (!said_waiting)
        tell(console, says_folder ? waiting_windows : waiting);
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

/// Locks the outputs, opening again and locking anew where a name no longer leads to its file.
// The run that held the lock may have replaced or removed the file meanwhile.
Failure lock_outputs(OutputSet& outputs, const Console& console) {
  bool warned = false;
  bool said_waiting = false;
  for (;;) {
    if (!lock_in_order(outputs, console, warned, said_waiting))
      return {&interruption};
    std::array<bool, format_count> moved{};
    for (std::size_t slot = 0; slot < moved.size(); ++slot)
      moved[slot] = !names_file(outputs.each[slot].name, outputs.each[slot].held);
    if (std::find(moved.begin(), moved.end(), true) == moved.end())
      return {};
    for (std::size_t slot = 0; slot < moved.size(); ++slot) {
      unlock_file(outputs.each[slot].held);
      if (!moved[slot])
        continue;
      if (!reopen(outputs.each[slot]))
        return open_failure(slot);
      if (const Failure failure = check_distinct(outputs, slot); failure.message)
        return failure;
    }
  }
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

}  // namespace

Failure open_outputs(OutputSet& outputs, const Console& console) {
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    outputs.each[slot].name = setup_files[slot].name;
    if (!open(outputs.each[slot]))
      return open_failure(slot);
    if (const Failure failure = check_distinct(outputs, slot); failure.message)
      return failure;
  }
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
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    const Output& output = outputs.each[slot];
    if (output.replacement.in_place == InPlace::no && !can_put_in_place(output.replacement))
      return write_failure(slot);
  }
  return {};
}

Failure commit_outputs(OutputSet& outputs, const Console& console) {
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    if (commit(outputs.each[slot]))
      continue;
    const Failure failure = write_failure(slot);
    for (std::size_t back = slot; back-- > 0;) {
      // Rare, and said: this one file stays new beside old ones.
      if (!undo(outputs.each[back])) {
        outputs.mixed = true;
        tell(setup_files[back].name, text_of(console, not_put_back, true));
      }
    }
    return failure;
  }
  for (Output& output : outputs.each)
    settle(output);
  return {};
}

bool abandon_outputs(OutputSet& outputs) {
  bool changed = false;
  for (Output& output : outputs.each) {
    changed = changed || changed_in_place(output);
    abandon(output);
  }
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
  for (std::size_t slot = 0; slot < outputs.each.size(); ++slot) {
    if (!close(outputs.each[slot]) && failure.message == nullptr)
      failure = write_failure(slot);
  }
  return failure;
}

}  // namespace vornak
