#include "system/replace.h"

namespace vornak {

const Primitives* primitives = &platform_primitives;

namespace {

/// Removes the new file where it is not in place.
void drop_replacement(Replacement& replacement);

/// Names tried before a run gives up on finding a free one.
constexpr unsigned attempts = 100;

void release(Place& place) {
  if (!fat_only && primitives->release != nullptr)
    primitives->release(place);
}

/// Notes that the file under `role` stays, holding `holds`.
// Out of line: its copies took more of MS-DOS's one segment than its calls.
[[gnu::noinline]] void leave(Replacement& replacement, Role role, Holds holds) {
  if (replacement.left_count < sizeof replacement.left / sizeof replacement.left[0])
    replacement.left[replacement.left_count++] = {role, holds, role == Role::aside ? replacement.aside : replacement.fresh};
}

/// Removes the name `role`; where that fails, the file stays, and is noted as holding `holds`.
void remove_or_leave(Replacement& replacement, Role role, Holds holds) {
  if (primitives->remove(replacement, role) != Result::done)
    leave(replacement, role, holds);
}

/// True when the file under `role` is the old file the run opened; false, with the reason, when
/// another program put a file of its own at the output's name after the run opened it.
bool is_old(const Replacement& replacement, Role role) {
  return fat_only || primitives->is_old == nullptr || primitives->is_old(replacement, role);
}

/// Fails the step after `undo` has put back what it did, the step's reason kept; where the undo
/// fails too, `stays` notes what is left where.
template <typename Undo, typename Stays>
bool fail_after(Undo undo, Stays stays) {
  const int reason = last_error();
  if (undo() != Result::done)
    stays();
  primitives->set_error(reason);
  return false;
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

/// Renames `from` to `to` where nothing bears `to`; where the file system cannot refuse to
/// replace, by a plain rename that renames over a file, which replaces what bears `to`.
// Its names are ones the run found free or made its own, and the aside names beside them: on
// such a file system a file that another program put at one since the run looked (at an
// output's name where none was) is replaced, which a rename over a name cannot tell.
Result rename_to_free(const Replacement& replacement, Role from, Role to) {
  const Primitives& p = *primitives;
  const Result result = p.rename_new(replacement, from, to);
  return result == Result::unsupported && !fat_only && p.renames_over ? p.rename(replacement, from, to) : result;
}

/// The old file aside, the new one at the name: one way after the other until one works.
[[gnu::noinline]] bool take_name(Replacement& r) {
  const Primitives& p = *primitives;
  const auto exchange_back = [&] {
    r.exchanged = false;
    return p.exchange(r);
  };
  const auto aside_back = [&] { return p.rename(r, Role::aside, Role::output); };
  const auto aside_gone = [&] { return p.remove(r, Role::aside); };
  // What stays where an undo fails: the old file aside, and another's file or the reservation.
  const auto old_aside = [&] { leave(r, Role::aside, Holds::only_old_bytes); };
  const auto another_aside = [&] { leave(r, Role::fresh, Holds::another); };
  const auto reservation = [&] { leave(r, Role::aside, Holds::nothing); };
  // Where no file was, the name stays free until the whole new file takes it.
  if (r.no_old)
    return rename_to_free(r, Role::fresh, Role::output) == Result::done;
  if (!fat_only && p.exchange != nullptr) {
    const Result result = p.exchange(r);
    if (result == Result::done) {
      r.exchanged = true;
      // Another program's file took the name meanwhile: it goes back there, and nothing of it is removed.
      return is_old(r, Role::fresh) || fail_after(exchange_back, another_aside);
    }
    if (result != Result::unsupported)
      return false;
  }
  if (!fat_only && p.replace != nullptr) {
    // The replace writes its backup over whatever bears the name: the name is taken first.
    bool reserved = false;
    const Result reserving = aside_by(r, [&] {
      File reservation_file;
      const Result made = p.make(r, Role::aside, File{}, reservation_file);
      reserved = made == Result::done;
      return reserved && !p.close(reservation_file) ? Result::failed : made;
    });
    if (reserving != Result::done)
      return reserved ? fail_after(aside_gone, reservation) : false;
    const Result result = p.replace(r);
    if (result == Result::done)
      return is_old(r, Role::aside) || fail_after(aside_back, old_aside);
    // The old file is aside already: the new one takes the name only where it is still free,
    // and a file that another program put there meanwhile stays.
    if (result == Result::half) {
      return (is_old(r, Role::aside) && rename_to_free(r, Role::fresh, Role::output) == Result::done) ||
             fail_after([&] { return rename_to_free(r, Role::aside, Role::output); }, old_aside);
    }
    if (result != Result::unsupported)
      return fail_after(aside_gone, reservation);
    if (aside_gone() != Result::done)
      reservation();
  }
  if (!fat_only && p.link != nullptr) {
    const Result result = aside_by(r, [&] { return p.link(r, Role::output, Role::aside); });
    // The old file keeps its name until the new one takes it: the second name only goes.
    if (result == Result::done) {
      return (is_old(r, Role::aside) && p.rename(r, Role::fresh, Role::output) == Result::done) ||
             fail_after(aside_gone, [&] { leave(r, Role::aside, Holds::old_bytes); });
    }
    if (result != Result::unsupported)
      return false;
  }
  // For a moment the name leads nowhere, but never to half a file.
  if (aside_by(r, [&] { return rename_to_free(r, Role::output, Role::aside); }) != Result::done)
    return false;
  return (is_old(r, Role::aside) && rename_to_free(r, Role::fresh, Role::output) == Result::done) ||
         fail_after([&] { return rename_to_free(r, Role::aside, Role::output); }, old_aside);
}

/// True when the file the new bytes went to keeps them, as a device or a pipe does not.
bool keeps_bytes(const Replacement& replacement) {
  return replacement.file.is_open() && replacement.in_place != InPlace::not_regular;
}

/// True when put_in_place() will find the old file movable; false, with the reason, when not.
bool can_put_in_place(const Replacement& replacement) {
  return fat_only || replacement.in_place != InPlace::no || replacement.no_old || primitives->can_move == nullptr ||
         primitives->can_move(replacement);
}

/// Puts the closed new file at the output's name, the old file beside it for put_back(); false, with the reason and the old file at its name, when that failed.
bool put_in_place(File& output, Replacement& replacement) {
  if (replacement.in_place != InPlace::no)
    return true;
  if (replacement.file.is_open() && !primitives->close(replacement.file))
    return false;
  if (primitives->close_old != nullptr && output.is_open() && !primitives->close_old(output))
    return false;
  if (!take_name(replacement))
    return false;
  replacement.placed = true;
  replacement.made = false;
  return true;
}

/// Undoes put_in_place(): the old file back at the output's name; false when it could not be.
bool put_back(Replacement& replacement) {
  const Primitives& p = *primitives;
  if (!replacement.placed)
    return true;
  // Where the old file cannot go back, it is the only copy of its bytes, under its own name.
  const Role old_at = !fat_only && replacement.exchanged ? Role::fresh : Role::aside;
  const auto stays = [&] {
    leave(replacement, old_at, Holds::only_old_bytes);
    return false;
  };
  if (replacement.no_old) {
    // The name goes back to leading nowhere; where it cannot, the new file stays there.
    if (rename_to_free(replacement, Role::output, Role::fresh) != Result::done)
      return false;
    replacement.made = true;
  } else if (!fat_only && replacement.exchanged) {
    if (p.exchange(replacement) != Result::done)
      return stays();
    replacement.exchanged = false;
    replacement.made = true;
  } else if (!fat_only && p.renames_over) {
    // The new file goes with the rename over it.
    if (p.rename(replacement, Role::aside, Role::output) != Result::done)
      return stays();
  } else {
    // The new file steps back to its own name first and returns where the old one cannot, so
    // that the name always leads to one whole file.
    if (rename_to_free(replacement, Role::output, Role::fresh) != Result::done)
      return stays();
    if (rename_to_free(replacement, Role::aside, Role::output) != Result::done) {
      rename_to_free(replacement, Role::fresh, Role::output);
      return stays();
    }
    replacement.made = true;
  }
  replacement.placed = false;
  return true;
}

/// Removes the old file kept beside the new one, once every output is in place.
void settle(Replacement& replacement) {
  if (replacement.placed && !replacement.no_old)
    remove_or_leave(replacement, !fat_only && replacement.exchanged ? Role::fresh : Role::aside, Holds::old_bytes);
  replacement.placed = false;
}

/// Removes the new file where it is not in place.
void drop_replacement(Replacement& replacement) {
  if (replacement.in_place != InPlace::no)
    return;
  if (replacement.file.is_open())
    primitives->close(replacement.file);
  if (replacement.made)
    remove_or_leave(replacement, Role::fresh, Holds::new_bytes);
  replacement.made = false;
}

/// Waits until the finished file's bytes are on the disk, then closes a new file and checks the
/// close (network file systems and quotas report a lost write only there); false, with the reason, when either failed.
bool secure_replacement(Replacement& replacement) {
  const Primitives& p = *primitives;
  if (!replacement.file.is_open())
    return true;
  if (p.flush != nullptr && keeps_bytes(replacement) && !p.flush(replacement.file)) {
    if (replacement.in_place == InPlace::no) {
      const int reason = last_error();
      p.close(replacement.file);
      p.set_error(reason);
    }
    return false;
  }
  // Written in place, the file is the output's own, which the run closes.
  return replacement.in_place != InPlace::no || p.close(replacement.file);
}

/// True when the folder of `replacement` was made durable by secure_names() on `earlier` already.
bool same_folder(const Replacement& replacement, const Replacement& earlier) {
  return earlier.in_place == InPlace::no && same_place_folder(replacement.place, earlier.place);
}

/// Waits, once the names have changed and the old files are removed, until the folder's names
/// are on the disk; false, with the reason, when that failed.
bool secure_names(const Replacement& replacement) {
  const Primitives& p = *primitives;
  return replacement.in_place != InPlace::no || p.flush_folder == nullptr || p.flush_folder(replacement.place);
}

}  // namespace

// Out of line: inlined into the run, it took more of MS-DOS's one segment than its call.
[[gnu::noinline]] bool begin_replacement(const char* name, File output, Replacement& replacement) {
  const Primitives& p = *primitives;
  // No file of its own until one is made: a replacement dropped before that closes nothing.
  replacement = {};
  replacement.no_old = !output.is_open();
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
      const bool like = fat_only || replacement.no_old || p.make_like == nullptr || p.make_like(replacement, output, made, why);
      // cppcheck-suppress knownConditionTrueFalse ; make_like sets `why` through its reference
      if (like && why == InPlace::no)
        return true;
      // Nothing is written to the new file yet: where it cannot be removed, it is said to be empty.
      const int reason = last_error();
      p.close(replacement.file);
      remove_or_leave(replacement, Role::fresh, Holds::nothing);
      // cppcheck-suppress knownConditionTrueFalse ; and may fail
      if (!like) {
        replacement.made = false;
        p.set_error(reason);
        return false;
      }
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
  // Where nothing bore the name, the output is made and readied by the run.
  return p.ready_in_place == nullptr || !output.is_open() || p.ready_in_place(replacement, output);
}

void start_sending(const Replacement& replacement) {
  const Primitives& p = *primitives;
  // The disk takes the bytes while the run makes the next ones, where it would take them all
  // at the end; the finish starts and waits for the rest as before.
  if (p.start_flush != nullptr && keeps_bytes(replacement))
    p.start_flush(replacement.file);
}

bool finish_replacement(File output, Replacement& replacement) {
  const Primitives& p = *primitives;
  const bool replaced = replacement.in_place == InPlace::no;
  if (replaced && !fat_only && !replacement.no_old && p.finish_like != nullptr &&
      !p.finish_like(replacement, output, replacement.file)) {
    const int reason = last_error();
    p.close(replacement.file);
    p.set_error(reason);
    return false;
  }
  // Each file's writeback starts as soon as it is whole, so that the waits overlap.
  return p.start_flush == nullptr || !keeps_bytes(replacement) || p.start_flush(replacement.file);
}

bool finish_in_place(File output, const Replacement& replacement) {
  // A file that had no old bytes, or took the name whole, has nothing of an old file to get back.
  return fat_only || replacement.in_place == InPlace::no || replacement.no_old || primitives->finish_like == nullptr ||
         primitives->finish_like(replacement, output, output);
}

const char* shown_name(const Replacement& replacement, const Left& left) {
  // A copy with the number the name had then: the aside name may have moved on since.
  static Replacement then;
  then = replacement;
  (left.role == Role::aside ? then.aside : then.fresh) = left.number;
  return primitives->shown(then, left.role);
}

std::size_t secure_all(std::span<const Pending> outputs) {
  // Every file's bytes were sent on their way as it was finished: the disk takes them together.
  for (std::size_t at = 0; at < outputs.size(); ++at) {
    if (!secure_replacement(*outputs[at].replacement))
      return at;
  }
  for (std::size_t at = 0; at < outputs.size(); ++at) {
    const Replacement& replacement = *outputs[at].replacement;
    if (replacement.in_place == InPlace::no && !can_put_in_place(replacement))
      return at;
  }
  return no_output;
}

Committed commit_all(std::span<const Pending> outputs) {
  Committed committed;
  for (std::size_t at = 0; at < outputs.size(); ++at) {
    if (put_in_place(*outputs[at].old, *outputs[at].replacement))
      continue;
    committed.failed = at;
    const int reason = last_error();
    for (std::size_t back = at; back-- > 0;) {
      if (!put_back(*outputs[back].replacement))
        committed.not_put_back |= 1U << back;
    }
    primitives->set_error(reason);
    return committed;
  }
  for (const Pending& output : outputs)
    settle(*output.replacement);
  for (std::size_t at = 0; at < outputs.size(); ++at) {
    bool done = false;
    for (std::size_t earlier = 0; earlier < at && !done; ++earlier)
      done = same_folder(*outputs[at].replacement, *outputs[earlier].replacement);
    if (!done && !secure_names(*outputs[at].replacement)) {
      committed.names_unsure = at;
      break;
    }
  }
  return committed;
}

void abandon_all(std::span<const Pending> outputs) {
  for (const Pending& output : outputs)
    drop_replacement(*output.replacement);
}

void end_replacement(Replacement& replacement) {
  release(replacement.place);
}

}  // namespace vornak
