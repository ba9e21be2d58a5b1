#pragma once

// The steps of system/replace.h over a table of primitives given when they are built: the
// product's (system/replace.cpp) over the platform's, the in-process tests over their own. A
// null entry of the table is a way that the steps leave out, and its code with it.

#include <cstddef>
#include <span>

#include "system/replace.h"

namespace vornak {

/// The replacement of the outputs over the primitives `P`, whose functions system/replace.h declares for the product.
template <const Primitives& P>
struct Steps {
  /// Names tried before a run gives up on finding a free one.
  static constexpr unsigned attempts = 100;

  /// Lets go of what `target` holds.
  static void release(Target& target) {
    if constexpr (P.release != nullptr)
      P.release(target);
  }

  /// True when the new file was placed by an exchange, and the old one is under its name; never
  /// where the table has no exchange.
  static bool exchanged(const Replacement& replacement) {
    if constexpr (P.exchange != nullptr) {
      return replacement.exchanged;
    } else {
      return false;
    }
  }

  /// The name that the old file is under while the new one stands at the output's.
  static Role old_at(const Replacement& replacement) {
    return exchanged(replacement) ? Role::fresh : Role::aside;
  }

  /// Notes that the file under `role` stays, holding `holds`.
  // Out of line: its copies took more of MS-DOS's one segment than its calls.
  [[gnu::noinline]] static void leave(Replacement& replacement, Role role, Holds holds) {
    if (replacement.left_count < sizeof replacement.left / sizeof replacement.left[0]) {
      replacement.left[replacement.left_count++] = {role, holds,
                                                    role == Role::aside ? replacement.aside_number : replacement.fresh_number};
    }
  }

  /// Removes the name `role`; where that fails, the file stays, and is noted as holding `holds`.
  static void remove_or_leave(Replacement& replacement, Role role, Holds holds) {
    if (P.remove(replacement, role) != Result::done)
      leave(replacement, role, holds);
  }

  /// True when the file under `role` is the old file the run opened; false, with the reason, when
  /// another program put a file of its own at the output's name after the run opened it.
  static bool is_old(const Replacement& replacement, Role role) {
    if constexpr (P.is_old != nullptr) {
      return P.is_old(replacement, role);
    } else {
      return true;
    }
  }

  /// Fails the step after `undo` has put back what it did, the step's reason kept; where the undo
  /// fails too, `stays` notes what is left where.
  template <typename Undo, typename Stays>
  static bool fail_after(Undo undo, Stays stays) {
    const int reason = last_error();
    if (undo() != Result::done)
      stays();
    P.set_error(reason);
    return false;
  }

  /// Takes the name by `way` (link or rename_new of the old file to an aside name), trying aside
  /// names until one is free: `unsupported` comes back for the next way.
  template <typename Way>
  static Result aside_by(Replacement& replacement, Way way) {
    for (unsigned attempt = 0; attempt < attempts; ++attempt) {
      replacement.aside_number = P.number(Role::aside, attempt);
      const Result result = way();
      if (result != Result::taken)
        return result;
    }
    return Result::failed;
  }

  /// Makes a file under the name `role` where nothing bears it; where the table asks, whether
  /// something bears it is asked first, and a name in use is taken.
  static Result make_free(const Replacement& replacement, Role role, File output, File& made) {
    if constexpr (P.borne != nullptr) {
      if (P.borne(replacement, role))
        return Result::taken;
    }
    return P.make(replacement, role, output, made);
  }

  /// Gives the file at `from` the free name `to` where renames cannot refuse a name in use: a
  /// second name, which a link refuses where a file bears it, and then the first name goes; where
  /// the file system has no links either, a plain rename, which replaces what bears `to`.
  // Only an output's name can be taken by another program meanwhile (NFS has no rename that
  // refuses); the run's own names are ones it found free or made its own. Where the first name
  // cannot go, the file bears both, and the first is left with what it holds.
  static Result link_to_free(Replacement& replacement, Role from, Role to) {
    if constexpr (P.link != nullptr) {
      if (to == Role::output) {
        const Result linked = P.link(replacement, from, to);
        if (linked == Result::done)
          remove_or_leave(replacement, from, from == Role::fresh ? Holds::new_bytes : Holds::old_bytes);
        if (linked != Result::unsupported)
          return linked;
      }
    }
    return P.rename(replacement, from, to);
  }

  /// Renames `from` to `to` where nothing bears `to`, by link_to_free() where the file system
  /// cannot refuse to replace.
  static Result rename_to_free(Replacement& replacement, Role from, Role to) {
    const Result result = P.rename_new(replacement, from, to);
    if constexpr (P.renames_over) {
      if (result == Result::unsupported)
        return link_to_free(replacement, from, to);
    }
    if constexpr (P.borne != nullptr) {
      // A refusal that may mean a name in use is told apart by asking; the refusal's reason stays.
      if (result == Result::denied) {
        const int reason = last_error();
        if (P.borne(replacement, to))
          return Result::taken;
        P.set_error(reason);
        return Result::failed;
      }
    }
    return result;
  }

  /// The old file aside, the new one at the name: one way after the other until one works.
  [[gnu::noinline]] static bool take_name(Replacement& r) {
    const auto exchange_back = [&] {
      r.exchanged = false;
      return P.exchange(r);
    };
    const auto aside_back = [&] { return P.rename(r, Role::aside, Role::output); };
    const auto aside_gone = [&] { return P.remove(r, Role::aside); };
    // What stays where an undo fails: the old file aside, and another's file or the reservation.
    const auto old_aside = [&] { leave(r, Role::aside, Holds::only_old_bytes); };
    const auto another_aside = [&] { leave(r, Role::fresh, Holds::another); };
    const auto reservation = [&] { leave(r, Role::aside, Holds::nothing); };
    // Where no file was, the name stays free until the whole new file takes it.
    if (r.no_old)
      return rename_to_free(r, Role::fresh, Role::output) == Result::done;
    if constexpr (P.exchange != nullptr) {
      const Result result = P.exchange(r);
      if (result == Result::done) {
        r.exchanged = true;
        // Another program's file took the name meanwhile: it goes back there, and nothing of it is removed.
        return is_old(r, Role::fresh) || fail_after(exchange_back, another_aside);
      }
      if (result != Result::unsupported)
        return false;
    }
    if constexpr (P.replace != nullptr) {
      // The replace writes its backup over whatever bears the name: the name is taken first.
      bool reserved = false;
      const Result reserving = aside_by(r, [&] {
        File reservation_file;
        const Result made = make_free(r, Role::aside, File{}, reservation_file);
        reserved = made == Result::done;
        return reserved && !P.close(reservation_file) ? Result::failed : made;
      });
      if (reserving != Result::done)
        return reserved ? fail_after(aside_gone, reservation) : false;
      const Result result = P.replace(r);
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
    if constexpr (P.link != nullptr) {
      const Result result = aside_by(r, [&] { return P.link(r, Role::output, Role::aside); });
      // The old file keeps its name until the new one takes it: the second name only goes.
      if (result == Result::done) {
        return (is_old(r, Role::aside) && P.rename(r, Role::fresh, Role::output) == Result::done) ||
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
  static bool keeps_bytes(const Replacement& replacement) {
    return replacement.file.is_open() && replacement.in_place != InPlace::not_regular;
  }

  /// True when put_in_place() will find the old file movable; false, with the reason, when not.
  static bool can_put_in_place(const Replacement& replacement) {
    if constexpr (P.can_move != nullptr) {
      return replacement.in_place != InPlace::no || replacement.no_old || P.can_move(replacement);
    } else {
      return true;
    }
  }

  /// Puts the closed new file at the output's name, the old file beside it for put_back(); false, with the reason and the old file at its name, when that failed.
  static bool put_in_place(File& output, Replacement& replacement) {
    if (replacement.in_place != InPlace::no)
      return true;
    if (replacement.file.is_open() && !P.close(replacement.file))
      return false;
    if constexpr (P.close_old != nullptr) {
      if (output.is_open() && !P.close_old(output))
        return false;
    }
    if (!take_name(replacement))
      return false;
    replacement.placed = true;
    replacement.made = false;
    return true;
  }

  /// Undoes put_in_place(): the old file back at the output's name; false when it could not be.
  static bool put_back(Replacement& replacement) {
    if (!replacement.placed)
      return true;
    // Where the old file cannot go back, it is the only copy of its bytes, under its own name.
    const auto stays = [&] {
      leave(replacement, old_at(replacement), Holds::only_old_bytes);
      return false;
    };
    if (replacement.no_old) {
      // The name goes back to leading nowhere; where it cannot, the new file stays there.
      if (rename_to_free(replacement, Role::output, Role::fresh) != Result::done)
        return false;
      replacement.made = true;
    } else if (exchanged(replacement)) {
      if (P.exchange(replacement) != Result::done)
        return stays();
      replacement.exchanged = false;
      replacement.made = true;
    } else if (P.renames_over) {
      // The new file goes with the rename over it.
      if (P.rename(replacement, Role::aside, Role::output) != Result::done)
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
  static void remove_old(Replacement& replacement) {
    if (replacement.placed && !replacement.no_old)
      remove_or_leave(replacement, old_at(replacement), Holds::old_bytes);
    replacement.placed = false;
  }

  /// Removes the new file where it is not in place.
  static void drop_replacement(Replacement& replacement) {
    if (replacement.in_place != InPlace::no)
      return;
    if (replacement.file.is_open())
      P.close(replacement.file);
    if (replacement.made)
      remove_or_leave(replacement, Role::fresh, Holds::new_bytes);
    replacement.made = false;
  }

  /// Waits until the finished file's bytes are on the disk, then closes a new file and checks the
  /// close (network file systems and quotas report a lost write only there); false, with the reason, when either failed.
  static bool secure_replacement(Replacement& replacement) {
    if (!replacement.file.is_open())
      return true;
    if constexpr (P.flush != nullptr) {
      if (keeps_bytes(replacement) && !P.flush(replacement.file)) {
        if (replacement.in_place == InPlace::no) {
          const int reason = last_error();
          P.close(replacement.file);
          P.set_error(reason);
        }
        return false;
      }
    }
    // Written in place, the file is the output's own, which the run closes.
    return replacement.in_place != InPlace::no || P.close(replacement.file);
  }

  /// True when the folder of `replacement` was made durable by secure_names() on `earlier` already.
  static bool same_folder(const Replacement& replacement, const Replacement& earlier) {
    return earlier.in_place == InPlace::no && in_one_folder(replacement.target, earlier.target);
  }

  /// Waits, once the names have changed and the old files are removed, until the folder's names
  /// are on the disk; false, with the reason, when that failed.
  static bool secure_names(const Replacement& replacement) {
    if constexpr (P.flush_folder != nullptr) {
      return replacement.in_place != InPlace::no || P.flush_folder(replacement.target);
    } else {
      return true;
    }
  }

  /// Gives the new file `made` what the old one is besides its bytes, or `why` it cannot be given.
  static bool make_like(const Replacement& replacement, File output, File made, InPlace& why) {
    if constexpr (P.make_like != nullptr) {
      return replacement.no_old || P.make_like(replacement, output, made, why);
    } else {
      return true;
    }
  }

  /// Readies the open output to be written over where it stands.
  static bool ready_in_place(const Replacement& replacement, File output) {
    if constexpr (P.ready_in_place != nullptr) {
      return !output.is_open() || P.ready_in_place(replacement, output);
    } else {
      return true;
    }
  }

  /// Readies a new file beside the file that `name` finally leads to, or the open `output` itself where it must be written in place; false when neither can be had.
  static bool begin_replacement(const char* name, File output, Replacement& replacement) {
    // No file of its own until one is made: a replacement dropped before that closes nothing.
    replacement = {};
    replacement.no_old = !output.is_open();
    InPlace why = InPlace::no;
    if (!P.examine(name, output, replacement.target, why))
      return false;
    if (why == InPlace::no) {
      File made;
      Result result = Result::taken;
      for (unsigned attempt = 0; attempt < attempts && result == Result::taken; ++attempt) {
        replacement.fresh_number = P.number(Role::fresh, attempt);
        result = make_free(replacement, Role::fresh, output, made);
      }
      if (result == Result::done) {
        replacement.made = true;
        replacement.file = made;
        const bool like = make_like(replacement, output, made, why);
        // cppcheck-suppress knownConditionTrueFalse ; make_like sets `why` through its reference
        if (like && why == InPlace::no)
          return true;
        // Nothing is written to the new file yet: where it cannot be removed, it is said to be empty.
        const int reason = last_error();
        P.close(replacement.file);
        remove_or_leave(replacement, Role::fresh, Holds::nothing);
        // cppcheck-suppress knownConditionTrueFalse ; and may fail
        if (!like) {
          replacement.made = false;
          P.set_error(reason);
          return false;
        }
      } else if (result == Result::refused) {
        why = InPlace::folder;
      } else {
        release(replacement.target);
        return false;
      }
    }
    // Written where it stands: the target stays known, for a platform that watches its writes.
    release(replacement.target);
    replacement.made = false;
    replacement.file = output;
    replacement.in_place = why;
    // Where nothing bore the name, the output is made and readied by the run.
    return ready_in_place(replacement, output);
  }

  /// The name of the file `left` of `replacement` as the user finds it, for a message.
  static const char* shown_name(const Replacement& replacement, const Left& left) {
    // With the number the name had then: the aside name may have moved on since.
    return P.shown(replacement, left.role, left.number);
  }

  /// Starts writing out to the disk what the file the new bytes go to holds so far, where it keeps them.
  static void start_sending(const Replacement& replacement) {
    // The disk takes the bytes while the run makes the next ones, where it would take them all
    // at the end; the finish starts and waits for the rest as before.
    if constexpr (P.start_flush != nullptr) {
      if (keeps_bytes(replacement))
        P.start_flush(replacement.file);
    }
  }

  /// Ends the new file, or the output written in place, once its last byte is written; false, with the reason, when that failed.
  static bool finish_replacement(File output, Replacement& replacement) {
    if constexpr (P.finish_like != nullptr) {
      if (replacement.in_place == InPlace::no && !replacement.no_old && !P.finish_like(replacement, output, replacement.file)) {
        const int reason = last_error();
        P.close(replacement.file);
        P.set_error(reason);
        return false;
      }
    }
    // Each file's writeback starts as soon as it is whole, so that the waits overlap.
    if constexpr (P.start_flush != nullptr) {
      return !keeps_bytes(replacement) || P.start_flush(replacement.file);
    } else {
      return true;
    }
  }

  /// Gives the output written in place what its writes took from it; false, with the reason, when that failed.
  static bool finish_in_place(File output, const Replacement& replacement) {
    // A file that had no old bytes, or took the name whole, has nothing of an old file to get back.
    if constexpr (P.finish_like != nullptr) {
      return replacement.in_place == InPlace::no || replacement.no_old || P.finish_like(replacement, output, output);
    } else {
      return true;
    }
  }

  /// Puts every finished output's bytes on the disk and asks whether every old file can be moved: the first output that failed, or no_output.
  static std::size_t secure_all(std::span<const Pending> outputs) {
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

  /// Puts every new file at its output's name, or puts back those before the one that could not take it.
  static Committed commit_all(std::span<const Pending> outputs) {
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
      P.set_error(reason);
      return committed;
    }
    for (const Pending& output : outputs)
      remove_old(*output.replacement);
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

  /// Removes every new file that is not in place.
  static void abandon_all(std::span<const Pending> outputs) {
    for (const Pending& output : outputs)
      drop_replacement(*output.replacement);
  }

  /// Lets go of what the replacement holds.
  static void end_replacement(Replacement& replacement) {
    release(replacement.target);
  }
};

}  // namespace vornak
