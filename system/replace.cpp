#include "system/replace.h"

namespace vornak {

const Primitives* primitives = &platform_primitives;

namespace {

/// Names tried before a run gives up on finding a free one.
constexpr unsigned attempts = 100;

void release(Place& place) {
  if (!fat_only && primitives->release != nullptr)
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

/// True when the file under `role` is the old file the run opened; false, with the reason, when
/// another program put a file of its own at the output's name after the run opened it.
bool is_old(const Replacement& replacement, Role role) {
  return fat_only || primitives->is_old == nullptr || primitives->is_old(replacement, role);
}

/// Fails the step after `undo` has put back what it did, the step's reason kept.
template <typename Undo>
bool fail_after(Replacement& replacement, Undo undo) {
  const int reason = last_error();
  undo();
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
bool take_name(Replacement& r) {
  const Primitives& p = *primitives;
  const auto exchange_back = [&] {
    r.exchanged = false;
    p.exchange(r);
  };
  const auto aside_back = [&] { p.rename(r, Role::aside, Role::output); };
  const auto aside_gone = [&] { p.remove(r, Role::aside); };
  if (!fat_only && p.exchange != nullptr) {
    const Result result = p.exchange(r);
    if (result == Result::done) {
      r.exchanged = true;
      // Another program's file took the name meanwhile: it goes back there, and nothing of it is removed.
      return is_old(r, Role::fresh) || fail_after(r, exchange_back);
    }
    if (result != Result::unsupported)
      return fail(r);
  }
  if (!fat_only && p.replace != nullptr) {
    // The replace writes its backup over whatever bears the name: the name is taken first.
    bool reserved = false;
    const Result reserving = aside_by(r, [&] {
      File reservation;
      const Result made = p.make(r, Role::aside, File{}, reservation);
      reserved = made == Result::done;
      return reserved && !p.close(reservation) ? Result::failed : made;
    });
    if (reserving != Result::done)
      return reserved ? fail_after(r, aside_gone) : fail(r);
    const Result result = p.replace(r);
    if (result == Result::done)
      return is_old(r, Role::aside) || fail_after(r, aside_back);
    // The old file is aside already; the new one goes over whatever took the name meanwhile.
    if (result == Result::half)
      return (is_old(r, Role::aside) && p.rename(r, Role::fresh, Role::output) == Result::done) || fail_after(r, aside_back);
    if (result != Result::unsupported)
      return fail_after(r, aside_gone);
    aside_gone();
  }
  if (!fat_only && p.link != nullptr) {
    const Result result = aside_by(r, [&] { return p.link(r, Role::output, Role::aside); });
    if (result == Result::done)
      return (is_old(r, Role::aside) && p.rename(r, Role::fresh, Role::output) == Result::done) || fail_after(r, aside_gone);
    if (result != Result::unsupported)
      return fail(r);
  }
  // For a moment the name leads nowhere, but never to half a file.
  if (aside_by(r, [&] { return p.rename_new(r, Role::output, Role::aside); }) != Result::done)
    return fail(r);
  return (is_old(r, Role::aside) && p.rename_new(r, Role::fresh, Role::output) == Result::done) ||
         fail_after(r, [&] { p.rename_new(r, Role::aside, Role::output); });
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
      const bool like = fat_only || p.make_like == nullptr || p.make_like(replacement, output, made, why);
      // cppcheck-suppress knownConditionTrueFalse ; make_like sets `why` through its reference
      if (like && why == InPlace::no)
        return true;
      // cppcheck-suppress knownConditionTrueFalse ; and may fail
      if (!like) {
        drop_replacement(replacement);
        return false;
      }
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

bool finish_replacement(File output, Replacement& replacement) {
  if (replacement.in_place != InPlace::no)
    return true;
  const Primitives& p = *primitives;
  if (!fat_only && p.finish_like != nullptr && !p.finish_like(replacement, output, replacement.file)) {
    const int reason = last_error();
    p.close(replacement.file);
    p.set_error(reason);
    return false;
  }
  return p.close(replacement.file);
}

bool can_put_in_place(const Replacement& replacement) {
  return fat_only || replacement.in_place != InPlace::no || primitives->can_move == nullptr || primitives->can_move(replacement);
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
  if (!fat_only && replacement.exchanged) {
    if (p.exchange(replacement) != Result::done)
      return false;
    replacement.exchanged = false;
    replacement.made = true;
  } else if (!fat_only && p.renames_over) {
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
