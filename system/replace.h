#pragma once

// How an output's new file takes the old one's name and how that is undone: one set of steps
// for every platform, over a table of primitives that each platform gives. The steps try, in
// this order, what the file system offers: an exchange of the two names; a replace that keeps
// the old file under a backup name; a second name for the old file (a link) and the new file
// renamed over the first; the old file moved aside and the new one moved in. Where a way is
// missing or the file system refuses it (Result::unsupported), the steps, not the primitive,
// choose what comes next, and a rename that cannot refuse to replace becomes a link at the free
// name and the removal of the first, or a plain rename where there are no links either. The
// steps (system/replace_steps.h) take the table as a template argument: the product the
// platform's, fixed when it is built (system/primitives.h), so that a way the platform lacks
// leaves no code behind, and a test one of its own.
//
// A primitive is one call to the system through the test build's seam where the system answers
// in one; where one answer leaves a question open (whether a name that a refusal does not
// explain is in use, or one that the system's create must not be given is), the steps ask it
// through a primitive of its own. Those that ask what a file is or make one like another take
// as many calls as the file decides (its links, its attributes), and a question that needs a
// handle of its own opens one around its call: each entry says so where it is declared, and
// each of those calls goes through the seam on its own.

#include <cstddef>
#include <cstdint>
#include <span>

#include "system/files.h"
#include "system/target.h"

namespace vornak {

/// Which of a replacement's names a primitive acts on.
enum class Role : std::uint8_t {
  output,  ///< the name of the file that the output's name finally leads to
  fresh,   ///< the new file's own name
  aside,   ///< the name the old file is moved aside to
};

/// What a file that the run leaves beside an output holds.
enum class Holds : std::uint8_t {
  old_bytes,       ///< the old file, whose new one is in place: it may be removed
  only_old_bytes,  ///< the old file, the only copy of its bytes: the output's name does not lead there
  new_bytes,       ///< the new file, which did not take the output's name: it may be removed
  nothing,         ///< an empty file the run made to reserve a name: it may be removed
  another,         ///< a file another program put at the output's name while the names changed
};

/// A file the run could not remove or put back, and what it holds.
struct Left {
  Role role = Role::fresh;
  Holds holds = Holds::nothing;
  NameNumber number = 0;  ///< the number in its name, as it was when the file was left
};

/// Where an output's new bytes go until the whole run has succeeded, and how far they have come.
struct Replacement {
  File file;                       ///< the new file, or the output itself when written in place
  InPlace in_place = InPlace::no;  ///< why the output is written in place, if it is
  bool made = false;               ///< the new file stands under its own name, for the run to remove
  bool placed = false;             ///< the new file stands at the output's name, the old one beside it
  bool exchanged = false;          ///< placed by an exchange: the old file is under the new file's name
  bool no_old = false;             ///< no file bore the output's name: the new one takes it where it is free
  NameNumber fresh_number = 0;     ///< the number of the new file's name, in the platform's naming rule
  NameNumber aside_number = 0;     ///< the number of the name the old file is moved aside to
  Target target;                   ///< what the old file was: where the output's name leads, and what a new file takes from it
  Left left[2];                    ///< the files of the run it could not remove or put back
  std::uint8_t left_count = 0;
};

/// What a primitive did.
enum class Result : std::uint8_t {
  done,
  taken,        ///< a name it was to give is in use: the next name may do
  unsupported,  ///< the file system cannot do this: another way may
  refused,      ///< the folder takes no new file (from make only)
  half,         ///< the old file went aside, the new one did not take its name (from replace only)
  denied,       ///< nothing changed, for a reason the system does not tell apart from a name in use (from rename_new only)
  failed,       ///< nothing changed; the reason is in last_error()
};

/// What the steps ask of a platform. A null entry is a way the platform does not have.
struct Primitives {
  /// Why the open `output` at `name` must be written in place, or InPlace::no with `target` found
  /// (a closed `output`: nothing bears the name); false when that cannot be told.
  /// Several calls: the file's status and where its name finally leads (on Linux one readlinkat
  /// for each link on the way), and on Linux its attribute names and its folder's flags.
  bool (*examine)(const char* name, File output, Target& target, InPlace& why) = nullptr;
  /// The number of the name to try at `attempt`, for `role` fresh or aside.
  NameNumber (*number)(Role role, unsigned attempt) = nullptr;
  /// True when something bears the name `role` (a file, a folder, a label); false too where that
  /// cannot be told. Asked before each make, where the system's create must not meet a name in
  /// use, and after a rename_new that was denied.
  bool (*borne)(const Replacement& replacement, Role role) = nullptr;
  /// Makes a file under the name `role` (fresh, or aside to reserve it), where nothing bears it.
  Result (*make)(const Replacement& replacement, Role role, File output, File& made) = nullptr;
  /// Gives the made file what the old one is besides its bytes, or `why` it cannot be given
  /// (the file system or the run's rights); false on a passing failure, with the reason.
  /// Several calls: an attribute is read and written a call each, and the owner, the flags and
  /// the mode one call each, in the order that keeps each from undoing another.
  bool (*make_like)(const Replacement& replacement, File output, File made, InPlace& why) = nullptr;
  /// Gives the new file again, after its last write, what writes take from a file; the output
  /// itself (`made` is `output`) where written in place, as examine() kept it before the first write.
  /// A call for the mode and one for the capability, each where the file had it.
  bool (*finish_like)(const Replacement& replacement, File output, File made) = nullptr;
  /// Readies the output to be written over where it stands. Two calls on MS-DOS, which learns
  /// the file's size by a seek to its end and one back.
  bool (*ready_in_place)(const Replacement& replacement, File output) = nullptr;
  /// True when the old file can be moved (nothing holds it without sharing deletion); the file
  /// is opened for the question.
  bool (*can_move)(const Replacement& replacement) = nullptr;
  /// Closes a file the steps made; false when that failed, and with it bytes written before.
  bool (*close)(File& file) = nullptr;
  /// Closes the old file where the system renames no open file.
  bool (*close_old)(File& output) = nullptr;
  /// Exchanges the names output and fresh.
  Result (*exchange)(const Replacement& replacement) = nullptr;
  /// Moves the old file to the aside name and the new one to the output's, as one call.
  Result (*replace)(const Replacement& replacement) = nullptr;
  /// Gives the file at `from` the name `to` as well.
  Result (*link)(const Replacement& replacement, Role from, Role to) = nullptr;
  /// Renames `from` to `to`, over a file at `to` where `renames_over`.
  Result (*rename)(const Replacement& replacement, Role from, Role to) = nullptr;
  /// Renames `from` to `to` where nothing bears `to`; unsupported where the file system cannot
  /// refuse to replace, for the steps to rename instead; denied where the system's refusal may
  /// mean a name in use, for the steps to ask borne().
  Result (*rename_new)(const Replacement& replacement, Role from, Role to) = nullptr;
  /// Removes the name.
  Result (*remove)(const Replacement& replacement, Role role) = nullptr;
  /// True when the file under `role` is the old file the run opened; false with the reason. Where
  /// the system tells a file's identity only through a handle, the file is opened for it.
  bool (*is_old)(const Replacement& replacement, Role role) = nullptr;
  /// The name `role` (fresh or aside, of a file the run left) with `number` in it, as the user
  /// finds it from where the run started, for a message.
  const char* (*shown)(const Replacement& replacement, Role role, NameNumber number) = nullptr;
  /// Lets go of what `target` holds (a folder's descriptor).
  void (*release)(Target& target) = nullptr;
  /// Sets the platform's last error, as a failure of the tool's own.
  void (*set_error)(int code) = nullptr;
  /// Starts writing the file's bytes out to the disk, and returns without waiting.
  bool (*start_flush)(File file) = nullptr;
  /// Waits until the file's bytes are on the disk; true where the file keeps none (a pipe, a device).
  bool (*flush)(File file) = nullptr;
  /// Waits until the names of the folder in `target` are on the disk; true where the folder cannot be asked.
  /// The folder is opened for it where the run does not hold it open already.
  bool (*flush_folder)(const Target& target) = nullptr;
  /// rename() replaces a file at its target.
  bool renames_over = false;
};

/// Readies a new file beside the file that `name` finally leads to, or the open `output` itself
/// where it must be written in place (`in_place` says why); false when neither can be had.
bool begin_replacement(const char* name, File output, Replacement& replacement);

/// The name of the file `left` of `replacement` as the user finds it, for a message; valid until the next call.
const char* shown_name(const Replacement& replacement, const Left& left);

/// Starts writing out to the disk what the file the new bytes go to holds so far, where it keeps them; returns at once, and a failure is found again when the file is finished.
void start_sending(const Replacement& replacement);

/// Ends the new file, or the output written in place, once its last byte is written: what writes
/// took from it given back, and its bytes on their way to the disk; false, with the reason, when that failed.
bool finish_replacement(File output, Replacement& replacement);

/// Gives the output written in place, once its last byte is written and it is cut, what its
/// writes took from it (set-ID bits, capabilities); false, with the reason, when that failed.
bool finish_in_place(File output, const Replacement& replacement);

/// One output of the whole replacement: where its new bytes went, and the old file held at its name.
struct Pending {
  Replacement* replacement;
  File* old;
};

/// No output, where the index of one is asked for.
inline constexpr std::size_t no_output = static_cast<std::size_t>(-1);

/// What commit_all() did.
struct Committed {
  std::size_t failed = no_output;        ///< the output whose new file could not take its name
  unsigned not_put_back = 0;             ///< a bit, by index, for each output before it that could not be put back
  std::size_t names_unsure = no_output;  ///< every output in place, but the disk did not confirm this one's folder's names
};

/// Waits until every finished output's bytes are on the disk and closes each new file, then asks
/// whether every old file can be moved; the first output that failed, with the reason in
/// last_error(), or no_output.
// Every new file is on the disk before any name changes: a name that a power loss keeps must
// lead to whole bytes, old or new, and never to a file whose bytes were still in memory.
std::size_t secure_all(std::span<const Pending> outputs);

/// Puts every new file at its output's name, in order, the old files beside them until all are
/// in place and then removed; where one cannot take its name, puts back those before it, last
/// first, the reason in last_error(). Once all are in place, waits until each folder's new names
/// are on the disk.
Committed commit_all(std::span<const Pending> outputs);

/// Removes every new file that is not in place; safe to call at any moment, and again.
void abandon_all(std::span<const Pending> outputs);

/// Lets go of what the replacement holds, once what it left has been said.
void end_replacement(Replacement& replacement);

}  // namespace vornak
