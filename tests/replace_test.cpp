// The replacement of the outputs, in process, over a folder of its own in memory: every way a
// platform takes a name, with each call to the folder failing in turn, over old files and where
// no file was. Whatever fails, the folder holds the old files or
// the new ones, never a mix, nothing of the run's own beside them, and the reason is the failed
// call's.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "system/replace.h"
#include "system/replace_steps.h"

namespace vornak {
namespace {

/// The entries that the folder's table has, as one platform's table has them.
struct Shape {
  bool exchange = false;     ///< names exchanged in one call
  bool replace = false;      ///< a replace that keeps the old file aside
  bool link = false;         ///< second names
  bool renames_over = true;  ///< a rename replaces its target
  bool close_old = false;    ///< an open file cannot be renamed
  bool borne = false;        ///< a name is asked about before a make, and after a rename_new that was denied, which a name in use is
};

struct Outcome;

/// What the folder offers, as one platform's primitives do.
struct Ways {
  const char* what;
  bool half = false;            ///< the replace moves the old file aside and stops there
  bool replace_fails = false;   ///< the replace is not supported here
  bool refuses_replace = true;  ///< a rename can be told to refuse a file at its target
  Shape shape = {};             ///< the table's entries
  Outcome (*replace_all)() = nullptr;  ///< the run over the table of that shape
};

void PrintTo(const Ways& ways, std::ostream* out) {
  *out << ways.what;
}

/// A folder in memory, and the call that fails.
struct Folder {
  Ways ways;
  std::map<std::string, std::string> names;  ///< file name to bytes
  unsigned calls = 0;
  unsigned failing = 0;  ///< the call that fails, counted from 1; 0 for none
  unsigned failing_too = 0;  ///< a second call that fails; 0 for none
  int reason = 0;        ///< the failed call's error code
  unsigned intruding = 0;  ///< the call before which another program puts its file at "b"; 0 for none
  std::map<std::string, std::string> old = {};  ///< what the run opened at each output's name
  bool raced = false;  ///< the other program's file came just before a rename over the name
  unsigned power_off = 0;  ///< the call before which the power goes; 0 for never
  std::set<std::string> in_memory = {};  ///< bytes written but not yet on the disk
  std::map<std::intptr_t, std::string> opened = {};  ///< the name each file the run made was made under
  std::map<std::string, std::string> on_disk = {};  ///< what a power loss left at each name
  unsigned unrefused = 0;  ///< the last call of a rename that could not be told to refuse; 0 for none
};

/// What the disk holds now: every name, as the journal keeps names in order, but a file whose
/// bytes never left memory comes back empty.
std::map<std::string, std::string> disk(const Folder& here) {
  std::map<std::string, std::string> kept = here.names;
  for (auto& [name, bytes] : kept) {
    if (here.in_memory.count(bytes) > 0)
      bytes.clear();
  }
  return kept;
}

Folder* folder = nullptr;

/// True when this call is the one to fail; it then sets its own error code.
bool faulted() {
  ++folder->calls;
  if (folder->calls == folder->power_off)
    folder->on_disk = disk(*folder);
  if (folder->calls == folder->intruding)
    folder->names["b"] = "another's";
  if (folder->calls != folder->failing && folder->calls != folder->failing_too)
    return false;
  folder->reason = 7000 + static_cast<int>(folder->calls);
  errno = folder->reason;
  return true;
}

/// The name `role` of `replacement`, with `number` in it.
std::string name_of(const Replacement& replacement, Role role, NameNumber number) {
  std::string output = replacement.target.name;
  switch (role) {
    case Role::output:
      return output;
    case Role::fresh:
      return output + ".new" + std::to_string(number);
    case Role::aside:
      return output + ".old" + std::to_string(number);
  }
  return {};
}

/// The name `role` of `replacement`, with the number it has for the role now.
std::string name_of(const Replacement& replacement, Role role) {
  return name_of(replacement, role, role == Role::aside ? replacement.aside_number : replacement.fresh_number);
}

bool exists(const std::string& name) {
  return folder->names.count(name) > 0;
}

/// True, with the error a system gives, when something bears the name `role`.
bool in_use(const Replacement& replacement, Role role) {
  if (!exists(name_of(replacement, role)))
    return false;
  errno = EEXIST;
  return true;
}

/// Moves the bytes at `from` to `to`, over whatever is there.
void move(const std::string& from, const std::string& to) {
  folder->names[to] = folder->names[from];
  folder->names.erase(from);
}

bool examine(const char* name, File /*output*/, Target& target, InPlace& why) {
  if (faulted())
    return false;
  std::snprintf(target.name, sizeof target.name, "%s", name);
  why = InPlace::no;
  return true;
}

NameNumber number(Role /*role*/, unsigned attempt) {
  return attempt;
}

Result make(const Replacement& replacement, Role role, File /*output*/, File& made) {
  if (faulted())
    return Result::failed;
  const std::string fresh = name_of(replacement, role);
  if (in_use(replacement, role))
    return Result::taken;
  folder->names[fresh] = "";
  // A handle of its own, which only the table's close lets go.
  made = File{1000 + static_cast<std::intptr_t>(folder->calls)};
  folder->opened[made.handle] = fresh;
  return Result::done;
}

bool make_like(const Replacement& /*replacement*/, File /*output*/, File /*made*/, InPlace& why) {
  why = InPlace::no;
  return !faulted();
}

bool finish_like(const Replacement& /*replacement*/, File /*output*/, File /*made*/) {
  return !faulted();
}

bool start_flush(File /*file*/) {
  return !faulted();
}

bool flush(File file) {
  if (faulted())
    return false;
  folder->in_memory.erase(folder->names[folder->opened[file.handle]]);
  return true;
}

bool flush_folder(const Target& /*target*/) {
  return !faulted();
}

bool can_move(const Replacement& /*replacement*/) {
  return !faulted();
}

bool close(File& file) {
  file = File{};
  return !faulted();
}

bool close_old(File& output) {
  output = File{};
  return !faulted();
}

Result exchange(const Replacement& replacement) {
  if (faulted())
    return Result::failed;
  std::swap(folder->names[name_of(replacement, Role::output)], folder->names[name_of(replacement, Role::fresh)]);
  return Result::done;
}

Result replace(const Replacement& replacement) {
  if (faulted())
    return Result::failed;
  if (folder->ways.replace_fails)
    return Result::unsupported;
  move(name_of(replacement, Role::output), name_of(replacement, Role::aside));
  if (folder->ways.half)
    return Result::half;
  move(name_of(replacement, Role::fresh), name_of(replacement, Role::output));
  return Result::done;
}

Result link(const Replacement& replacement, Role from, Role to) {
  if (faulted())
    return Result::failed;
  if (in_use(replacement, to))
    return Result::taken;
  folder->names[name_of(replacement, to)] = folder->names[name_of(replacement, from)];
  return Result::done;
}

Result rename(const Replacement& replacement, Role from, Role to) {
  if (faulted())
    return Result::failed;
  // A rename in place of one that could not refuse cannot tell what it replaces either, however
  // long the other program's file has been there.
  const auto at = folder->names.find(name_of(replacement, to));
  const bool over_another = folder->unrefused + 1 == folder->calls && at != folder->names.end() && at->second == "another's";
  folder->raced = folder->raced || ((folder->calls == folder->intruding || over_another) && to == Role::output);
  if (!folder->ways.shape.renames_over && in_use(replacement, to))
    return Result::failed;
  move(name_of(replacement, from), name_of(replacement, to));
  return Result::done;
}

Result rename_new(const Replacement& replacement, Role from, Role to) {
  if (faulted())
    return Result::failed;
  // The kernel's answer where the file system cannot refuse.
  if (!folder->ways.refuses_replace) {
    folder->unrefused = folder->calls;
    errno = EINVAL;
    return Result::unsupported;
  }
  if (in_use(replacement, to)) {
    if (!folder->ways.shape.borne)
      return Result::taken;
    // As MS-DOS refuses a name in use: in the words it uses for a folder it may not change.
    errno = EACCES;
    return Result::denied;
  }
  move(name_of(replacement, from), name_of(replacement, to));
  return Result::done;
}

bool borne(const Replacement& replacement, Role role) {
  // A question that fails tells nothing; after a refusal, the run says the refusal's reason.
  if (faulted()) {
    folder->reason = EACCES;
    return false;
  }
  return exists(name_of(replacement, role));
}

Result remove(const Replacement& replacement, Role role) {
  if (faulted())
    return Result::failed;
  folder->names.erase(name_of(replacement, role));
  return Result::done;
}

bool is_old(const Replacement& replacement, Role role) {
  const auto at = folder->names.find(name_of(replacement, role));
  if (at != folder->names.end() && at->second == folder->old[replacement.target.name])
    return true;
  errno = ESTALE;
  return false;
}

const char* shown(const Replacement& replacement, Role role, NameNumber number) {
  static std::string name;
  name = name_of(replacement, role, number);
  return name.c_str();
}

void set_error(int code) {
  errno = code;
}

/// The table over the folder, with the entries of `shape`.
template <Shape shape>
constexpr Primitives table{
    .examine = examine,
    .number = number,
    .borne = shape.borne ? borne : nullptr,
    .make = make,
    .make_like = make_like,
    .finish_like = finish_like,
    .ready_in_place = nullptr,
    .can_move = can_move,
    .close = close,
    .close_old = shape.close_old ? close_old : nullptr,
    .exchange = shape.exchange ? exchange : nullptr,
    .replace = shape.replace ? replace : nullptr,
    .link = shape.link ? link : nullptr,
    .rename = rename,
    .rename_new = rename_new,
    .remove = remove,
    .is_old = is_old,
    .shown = shown,
    .release = nullptr,
    .set_error = set_error,
    .start_flush = start_flush,
    .flush = flush,
    .flush_folder = flush_folder,
    .renames_over = shape.renames_over,
};

/// What one run over the folder gave.
struct Outcome {
  bool succeeded = false;
  int reason = 0;             ///< last_error() as the run reported its failure
  bool every_one_back = true;  ///< every output already in place was put back
  bool names_unsure = false;   ///< every output is in place, but the folder's names may not be on the disk
  std::map<std::string, Holds> left = {};  ///< the files the run said it left, and what they hold
};

/// The outputs of a run: their names, and the bytes a run writes into each.
const std::vector<std::string> outputs = {"a", "b", "c"};

/// Runs the replacement of every output as the run does, through the steps that the run calls,
/// over the table of `shape`: each new file made and written, finished, secured and put in place
/// with the others; on a failure every new file left is dropped, twice, as a run that fails at
/// its end may.
template <Shape shape>
Outcome replace_all() {
  using Run = Steps<table<shape>>;
  std::vector<Replacement> replacements(outputs.size());
  std::vector<File> held;
  held.reserve(outputs.size());
  // Where nothing bears the name, the run holds no file there.
  for (const std::string& name : outputs)
    held.push_back(exists(name) ? File{static_cast<std::intptr_t>(name[0])} : File{});
  std::vector<Pending> pending;
  for (std::size_t at = 0; at < outputs.size(); ++at)
    pending.push_back({&replacements[at], &held[at]});
  Outcome outcome;
  const auto said = [&] {
    for (const Replacement& replacement : replacements) {
      for (std::size_t at = 0; at < replacement.left_count; ++at)
        outcome.left[Run::shown_name(replacement, replacement.left[at])] = replacement.left[at].holds;
    }
  };
  const auto abandon = [&] {
    outcome.reason = errno;
    Run::abandon_all(pending);
    Run::abandon_all(pending);
    said();
    return outcome;
  };
  for (std::size_t at = 0; at < outputs.size(); ++at) {
    if (!Run::begin_replacement(outputs[at].c_str(), held[at], replacements[at]))
      return abandon();
    folder->names[name_of(replacements[at], Role::fresh)] = "new " + outputs[at];
    folder->in_memory.insert("new " + outputs[at]);
  }
  for (std::size_t at = 0; at < outputs.size(); ++at) {
    if (!Run::finish_replacement(held[at], replacements[at]))
      return abandon();
  }
  if (Run::secure_all(pending) != no_output)
    return abandon();
  const Committed committed = Run::commit_all(pending);
  if (committed.failed != no_output) {
    outcome.every_one_back = committed.not_put_back == 0;
    return abandon();
  }
  outcome.names_unsure = committed.names_unsure != no_output;
  outcome.succeeded = true;
  said();
  return outcome;
}

/// The folder's ways as `row` says, over the table of `shape`.
template <Shape shape>
Ways way(Ways row) {
  row.shape = shape;
  row.replace_all = replace_all<shape>;
  return row;
}

/// What the folder holds before a run: "old NAME" at each output's name where `old_files`, else nothing.
std::map<std::string, std::string> old_outputs(bool old_files) {
  std::map<std::string, std::string> start;
  for (const std::string& name : outputs) {
    if (old_files)
      start[name] = "old " + name;
  }
  return start;
}

class Replace : public testing::TestWithParam<Ways> {
 protected:
  void TearDown() override { folder = nullptr; }
};

TEST_P(Replace, EveryFailedCallLeavesTheOldFilesOrTheNewOnes) {
  const Ways ways = GetParam();
  // Over old files; with files of the user's under the names the run tries first, which it
  // must pass by and leave alone; and where no file was, whose names the run never fills but
  // with a whole new file.
  enum class Before { old_files, names_in_the_way, no_files };
  for (const Before before : {Before::old_files, Before::names_in_the_way, Before::no_files}) {
    std::map<std::string, std::string> start;
    for (const std::string& name : outputs) {
      if (before != Before::no_files)
        start[name] = "old " + name;
    }
    if (before == Before::names_in_the_way) {
      start["a.new0"] = "user's";
      start["b.old0"] = "user's";
    }
    std::map<std::string, std::string> finished = start;
    for (const std::string& name : outputs)
      finished[name] = "new " + name;
    const std::map<std::string, std::string> failed = start;
    unsigned failures = 0;
    for (unsigned failing = 1;; ++failing) {
      ASSERT_LT(failing, 500U) << "the calls never ran out";
      Folder here{.ways = ways, .names = start, .failing = failing, .old = start};
      folder = &here;
      const Outcome outcome = ways.replace_all();
      static const char* const befores[] = {"over old files", "names in the way", "where no file was"};
      SCOPED_TRACE(std::string(ways.what) + ", call " + std::to_string(failing) + " failing, " + befores[static_cast<int>(before)]);
      if (here.calls < failing) {
        // Past the last call: a run with no failure.
        EXPECT_TRUE(outcome.succeeded);
        EXPECT_EQ(here.names, finished);
        break;
      }
      if (outcome.succeeded) {
        // Only a removal may fail a call and the run still succeed: of an old file once all are
        // in place, which stays beside the new one, or, where a link gave a new file its name
        // for want of a rename that refuses, of that file's first name.
        std::map<std::string, std::string> left = here.names;
        for (const auto& [name, bytes] : finished)
          EXPECT_EQ(left[name], bytes) << name;
        for (const auto& [name, bytes] : finished)
          left.erase(name);
        ASSERT_LE(left.size(), 1U);
        // An old file that could not be removed, the empty name a replace was to keep it under,
        // or a second name of a new file.
        const bool linked = ways.shape.link && !ways.refuses_replace;
        for (const auto& [name, bytes] : left)
          EXPECT_TRUE(bytes.starts_with("old ") || bytes.empty() || (linked && bytes.starts_with("new "))) << name << " holds " << bytes;
        continue;
      }
      ++failures;
      EXPECT_EQ(outcome.reason, here.reason) << "the reason is not the failed call's";
      EXPECT_TRUE(outcome.every_one_back);
      EXPECT_EQ(here.names, failed);
    }
    EXPECT_GT(failures, 5U);
  }
}

TEST_P(Replace, PowerLostAtAnyMomentLeavesEachOutputOldOrNew) {
  const Ways ways = GetParam();
  for (const bool old_files : {true, false}) {
    const std::map<std::string, std::string> start = old_outputs(old_files);
    for (unsigned power_off = 1;; ++power_off) {
      ASSERT_LT(power_off, 500U) << "the calls never ran out";
      Folder here{.ways = ways, .names = start, .old = start, .power_off = power_off};
      folder = &here;
      const Outcome outcome = ways.replace_all();
      ASSERT_TRUE(outcome.succeeded);
      // Past the last call: the power goes once the run has said it succeeded.
      const bool after = here.calls < power_off;
      if (after)
        here.on_disk = disk(here);
      SCOPED_TRACE(std::string(ways.what) + (after ? ", power lost after the run" : ", power lost before call " + std::to_string(power_off)) +
                   (old_files ? ", over old files" : ", where no file was"));
      for (const std::string& name : outputs) {
        const auto at = here.on_disk.find(name);
        if (after) {
          ASSERT_NE(at, here.on_disk.end()) << name;
          EXPECT_EQ(at->second, "new " + name);
        } else if (at != here.on_disk.end()) {
          EXPECT_TRUE(at->second == "old " + name || at->second == "new " + name) << name << " holds \"" << at->second << "\"";
        } else if (old_files) {
          // Where the old file must be moved aside before the new one takes its name, the name
          // leads nowhere for that moment, and the old bytes are under the aside name.
          EXPECT_FALSE(ways.shape.exchange || ways.shape.link) << name << " is gone";
          bool aside = false;
          for (const auto& [file, bytes] : here.on_disk)
            aside = aside || bytes == "old " + name;
          EXPECT_TRUE(aside) << "the old bytes of " << name << " are lost";
        }
      }
      if (after)
        break;
    }
  }
}

TEST_P(Replace, AFilePutAtTheNameByAnotherProgramIsNeverRemoved) {
  const Ways ways = GetParam();
  if (ways.shape.close_old)
    GTEST_SKIP() << "MS-DOS runs no other program meanwhile";
  for (const bool old_files : {true, false}) {
  const std::map<std::string, std::string> start = old_outputs(old_files);
  for (unsigned intruding = 1;; ++intruding) {
    ASSERT_LT(intruding, 500U) << "the calls never ran out";
    Folder here{.ways = ways, .names = start, .intruding = intruding, .old = start};
    folder = &here;
    const Outcome outcome = ways.replace_all();
    if (here.calls < intruding)
      break;
    SCOPED_TRACE(std::string(ways.what) + ", another's file at b before call " + std::to_string(intruding) +
                 (old_files ? ", over old files" : ", where no file was"));
    // A rename over the name cannot tell what it replaces: where the file system has no exchange,
    // that one call's moment is the window that no check can close. Where no file was, a link
    // refuses the name as a rename that refuses would.
    if (!old_files && ways.shape.link) {
      EXPECT_FALSE(here.raced) << "the new file took a name that another program's file bore";
    }
    if (here.raced)
      continue;
    // Its bytes stay at the name, or the run fails, for whichever step found them, with every
    // old file where it was.
    EXPECT_EQ(here.names["b"], "another's");
    std::size_t copies = 0;
    for (const auto& [name, bytes] : here.names)
      copies += bytes == "another's" ? 1 : 0;
    EXPECT_EQ(copies, 1U);
    if (!outcome.succeeded) {
      for (const char* name : {"a", "c"})
        EXPECT_EQ(here.names[name], start.count(name) > 0 ? start.at(name) : "") << name;
    }
  }
  }
}

TEST_P(Replace, TwoFailedCallsLoseNothingAndLeaveNothingUnsaid) {
  const Ways ways = GetParam();
  std::map<std::string, std::string> start;
  for (const std::string& name : outputs)
    start[name] = "old " + name;
  Folder clean{.ways = ways, .names = start, .old = start};
  folder = &clean;
  ASSERT_TRUE(ways.replace_all().succeeded);
  const unsigned calls = clean.calls;
  for (unsigned failing = 1; failing <= calls; ++failing) {
    for (unsigned failing_too = failing + 1; failing_too <= calls + 8; ++failing_too) {
      Folder here{.ways = ways, .names = start, .failing = failing, .failing_too = failing_too, .old = start};
      folder = &here;
      const Outcome outcome = ways.replace_all();
      SCOPED_TRACE(std::string(ways.what) + ", calls " + std::to_string(failing) + " and " + std::to_string(failing_too) + " failing");
      // Every old file's bytes are somewhere, unless its new file took its place.
      for (const std::string& name : outputs) {
        bool kept = here.names[name] == "new " + name;
        for (const auto& [file, bytes] : here.names)
          kept = kept || bytes == "old " + name;
        EXPECT_TRUE(kept) << "the old bytes of " << name << " are lost";
      }
      // Every file beside the outputs is one the run said it left, holding what it said.
      for (const auto& [file, bytes] : here.names) {
        if (std::find(outputs.begin(), outputs.end(), file) != outputs.end())
          continue;
        const auto told = outcome.left.find(file);
        ASSERT_NE(told, outcome.left.end()) << file << " holds \"" << bytes << "\" and was not named";
        const Holds holds = told->second;
        if (bytes.starts_with("old ")) {
          EXPECT_TRUE(holds == Holds::old_bytes || holds == Holds::only_old_bytes) << file;
        } else if (bytes.starts_with("new ")) {
          EXPECT_EQ(holds, Holds::new_bytes) << file;
        } else {
          EXPECT_EQ(holds, Holds::nothing) << file;
        }
        // A copy said to be one that may be removed is one whose output holds its old or new bytes.
        if (holds == Holds::old_bytes) {
          const std::string output = bytes.substr(4);
          EXPECT_TRUE(here.names[output] == "new " + output || here.names[output] == "old " + output) << file << " is no spare copy";
        }
      }
      for (const auto& [file, holds] : outcome.left)
        EXPECT_TRUE(here.names.count(file) > 0) << file << " was named and is not there";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, Replace,
    testing::Values(way<Shape{.exchange = true, .link = true}>({.what = "exchange"}),
                    way<Shape{.link = true}>({.what = "links, no exchange"}),
                    way<Shape{.link = true}>({.what = "links, renames that cannot refuse to replace", .refuses_replace = false}),
                    way<Shape{.renames_over = true}>({.what = "renames only"}),
                    way<Shape{.replace = true}>({.what = "replace keeping a backup"}),
                    way<Shape{.replace = true}>({.what = "replace that stops halfway", .half = true}),
                    way<Shape{.replace = true}>({.what = "replace not supported", .replace_fails = true}),
                    way<Shape{.renames_over = false, .close_old = true, .borne = true}>(
                        {.what = "renames that never replace, closed first, names asked first"})),
    [](const testing::TestParamInfo<Ways>& way) {
      std::string name;
      for (const char* at = way.param.what; *at != '\0'; ++at) {
        if (std::isalnum(static_cast<unsigned char>(*at)))
          name += *at;
      }
      return name;
    });

}  // namespace
}  // namespace vornak
