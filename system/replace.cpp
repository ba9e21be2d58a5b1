#include "system/replace.h"

namespace vornak {

const Primitives* primitives = &platform_primitives;

namespace {

/// Names tried before a run gives up on finding a free one.
constexpr unsigned attempts = 100;

void release(Place& place) {
  if (primitives->release != nullptr)
    primitives->release(place);
}

/// After a failed step with the old file at its name again: the old file goes where the run
/// made it only to hold the name and can no longer reach it by its handle. The step's reason stays.
bool fail(Replacement& replacement) {
  const int reason = last_error();
  if (replacement.old_closed && replacement.old_made)
    primitives->remove(replacement, Role::output);
  primitives->set_error(reason);
  return false;
}

/// Removes the name `role`, the reason of the step that failed kept.
void remove_keeping_reason(const Replacement& replacement, Role role) {
  const int reason = last_error();
  primitives->remove(replacement, role);
  primitives->set_error(reason);
}

/// Undoes a move aside, the new file not yet in: the old file back at its name.
bool move_back(Replacement& replacement) {
  const int reason = last_error();
  primitives->rename_new(replacement, Role::aside, Role::output);
  primitives->set_error(reason);
  return fail(replacement);
}

/// Takes the name by `way` (link or rename_new of the old file to an aside name), trying aside
/// names until one is free: `unsupported` comes back for the next way.
template <typename Way>
Result aside_by(Replacement& replacement, Way way) {
  for (unsigned attempt = 0; attempt < attempts; ++attempt) {
    replacement.aside = primitives->number(Role::aside, attempt);
    const Result result = way();
    if (result != Result::taken)
      return result;
  }
  return Result::failed;
}

/// The old file aside, the new one at the name: one way after the other until one works.
bool take_name(Replacement& replacement) {
  const Primitives& p = *primitives;
  if (!renames_only && p.exchange != nullptr) {
    const Result result = p.exchange(replacement);
    if (result == Result::done) {
      replacement.exchanged = true;
      return true;
    }
    if (result != Result::unsupported)
      return fail(replacement);
  }
  if (!renames_only && p.replace != nullptr) {
    // The replace writes its backup over whatever bears the name: the name is taken first.
    bool reserved = false;
    const Result reserving = aside_by(replacement, [&] {
      File reservation;
      const Result made = p.make(replacement, Role::aside, File{}, reservation);
      reserved = made == Result::done;
      return reserved && !p.close(reservation) ? Result::failed : made;
    });
    if (reserving != Result::done) {
      if (reserved)
        remove_keeping_reason(replacement, Role::aside);
      return fail(replacement);
    }
    const Result result = p.replace(replacement);
    if (result == Result::done)
      return true;
    if (result == Result::half) {
      // The old file is aside already; the new one goes over whatever took the name meanwhile.
      if (p.rename(replacement, Role::fresh, Role::output) == Result::done)
        return true;
      const int reason = last_error();
      p.rename(replacement, Role::aside, Role::output);
      p.set_error(reason);
      return fail(replacement);
    }
    remove_keeping_reason(replacement, Role::aside);
    if (result != Result::unsupported)
      return fail(replacement);
  }
  if (!renames_only && p.link != nullptr) {
    const Result result = aside_by(replacement, [&] { return p.link(replacement, Role::output, Role::aside); });
    if (result == Result::done) {
      if (p.rename(replacement, Role::fresh, Role::output) == Result::done)
        return true;
      remove_keeping_reason(replacement, Role::aside);
      return fail(replacement);
    }
    if (result != Result::unsupported)
      return fail(replacement);
  }
  // For a moment the name leads nowhere, but never to half a file.
  if (aside_by(replacement, [&] { return p.rename_new(replacement, Role::output, Role::aside); }) != Result::done)
    return fail(replacement);
  if (p.rename_new(replacement, Role::fresh, Role::output) != Result::done)
    return move_back(replacement);
  return true;
}

}  // namespace

bool begin_replacement(const char* name, File output, Replacement& replacement) {
  const Primitives& p = *primitives;
  // No file of its own until one is made: a replacement dropped before that closes nothing.
  replacement = {};
  InPlace why = InPlace::no;
  if (!p.examine(name, output, replacement.place, why))
    return false;
  if (why == InPlace::no) {
    File made;
    Result result = Result::taken;
    for (unsigned attempt = 0; attempt < attempts && result == Result::taken; ++attempt) {
      replacement.fresh = p.number(Role::fresh, attempt);
      result = p.make(replacement, Role::fresh, output, made);
    }
    if (result == Result::done) {
      replacement.made = true;
      replacement.file = made;
      if (p.make_like != nullptr)
        why = p.make_like(replacement, output, made);
      if (why == InPlace::no)
        return true;
      p.close(replacement.file);
      p.remove(replacement, Role::fresh);
    } else if (result == Result::refused) {
      why = InPlace::folder;
    } else {
      release(replacement.place);
      return false;
    }
  }
  // Written where it stands: the place stays known, for a platform that watches its writes.
  release(replacement.place);
  replacement.made = false;
  replacement.file = output;
  replacement.in_place = why;
  return p.ready_in_place == nullptr || p.ready_in_place(replacement, output);
}

bool can_put_in_place(const Replacement& replacement) {
  return replacement.in_place != InPlace::no || primitives->can_move == nullptr || primitives->can_move(replacement);
}

bool put_in_place(File& output, Replacement& replacement) {
  if (replacement.in_place != InPlace::no)
    return true;
  if (replacement.file.is_open() && !primitives->close(replacement.file))
    return false;
  if (primitives->close_old != nullptr && output.is_open()) {
    replacement.old_closed = true;
    if (!primitives->close_old(output, replacement.old_made))
      return fail(replacement);
  }
  if (!take_name(replacement))
    return false;
  replacement.placed = true;
  replacement.made = false;
  return true;
}

bool put_back(Replacement& replacement) {
  const Primitives& p = *primitives;
  if (!replacement.placed)
    return true;
  if (!renames_only && replacement.exchanged) {
    if (p.exchange(replacement) != Result::done)
      return false;
    replacement.exchanged = false;
    replacement.made = true;
  } else if (!renames_only && p.renames_over) {
    // The new file goes with the rename over it.
    if (p.rename(replacement, Role::aside, Role::output) != Result::done)
      return false;
  } else {
    // The new file steps back to its own name first and returns where the old one cannot, so
    // that the name always leads to one whole file.
    if (p.rename_new(replacement, Role::output, Role::fresh) != Result::done)
      return false;
    if (p.rename_new(replacement, Role::aside, Role::output) != Result::done) {
      p.rename_new(replacement, Role::fresh, Role::output);
      return false;
    }
    replacement.made = true;
  }
  replacement.placed = false;
  if (replacement.old_closed && replacement.old_made)
    p.remove(replacement, Role::output);
  return true;
}

void settle(Replacement& replacement) {
  if (replacement.placed)
    primitives->remove(replacement, replacement.exchanged ? Role::fresh : Role::aside);
  replacement.placed = false;
  release(replacement.place);
}

void drop_replacement(Replacement& replacement) {
  if (replacement.in_place != InPlace::no)
    return;
  if (replacement.file.is_open())
    primitives->close(replacement.file);
  if (replacement.made)
    primitives->remove(replacement, Role::fresh);
  replacement.made = false;
  release(replacement.place);
}

}  // namespace vornak
