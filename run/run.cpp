#include "run/run.h"

#include <algorithm>

#include "run/check.h"
#include "run/console.h"
#include "run/entries.h"
#include "run/failure.h"
#include "run/messages.h"
#include "run/options.h"
#include "run/output_set.h"
#include "run/standard_streams.h"
#include "run/warnings.h"
#include "system/edition.h"
#include "system/files.h"
#include "system/process.h"
#include "writers/formats.h"

namespace vornak {

namespace {

/// `status`, or `failed` where the folder that -C left, which outlives the program, could not be
/// made current again: said on standard error with the reason, once the run has said its result.
[[gnu::noinline]] int with_folder_given_back(const Console& console, int status, int failed) {
  if constexpr (folder_outlives_run) {
    if (!vornak::give_folder_back()) {
      tell_line(text_of(console, directory_back, true), error_text(last_error()));
      return failed;
    }
  }
  return status;
}

/// Refuses an option that cannot be taken as it was given, as GNU tools do; the exit status.
int refuse_option(const Console& console, const Options& options) {
  // In the order of Refusal.
  static constexpr const Message* messages[] = {&unknown_option, &missing_argument, &ambiguous_option, &needless_argument};
  const Message& message = *messages[static_cast<int>(options.refusal) - 1];
  // Only an ambiguous option's message has a second value: its possibilities.
  tell_line(text_of(console, message, true), options.refused, every_long_option);
  tell(console, try_help);
  return options.check ? 2 : 1;
}

/// Waits, where the list is a FIFO that it names, for someone to write to it.
Failure wait_for(const RunState& state, const char* list_name) {
  if (!state.standard_input && !wait_for_list(state.list.file))
    return interrupted() ? Failure{&interruption} : Failure{&input_open, list_name, last_error()};
  return {};
}

/// True when some output's name leads to the open list.
bool list_is_named(File list) {
  return std::any_of(setup_files.begin(), setup_files.end(), [&](const SetupFile& file) { return is_list(list, file.name); });
}

/// The refusal of a list that is one of the outputs.
Failure list_is_an_output(const char* list_name) {
  return {&same_file, list_name, 0, &list_is_output};
}

/// Opens the outputs once the list is open; nothing is written before all of that has succeeded.
Failure open_all(RunState& state, const char* list_name, const Console& console) {
  const File list = state.list.file;
  // A list that is a plain file, which the system tells apart from every other open file, is
  // compared with the outputs by their open files once they are open, and no name is asked.
  // Any other (a FIFO, a device, or any list on MS-DOS) is asked of the outputs' names before
  // one is opened: an output opened as a FIFO that is the list would be a writer of the run's
  // own list.
  const bool by_handle = same_regular_file(list, list);
  if (!by_handle && list_is_named(list))
    return list_is_an_output(list_name);
  if (const Failure failure = wait_for(state, list_name); failure.message)
    return failure;
  const Failure opened = open_each_output(state.outputs);
  // An output that cannot be opened, or that is another, may still be the list, and the list's
  // refusal is what the run says then, as where the names are asked first.
  if (by_handle && (opened.message ? list_is_named(list) : some_output_is(state.outputs, list)))
    return list_is_an_output(list_name);
  if (opened.message)
    return opened;
  return ready_outputs(state.outputs, console);
}

/// Answers --help and --version, which write no file.
// Out of line: inlined into the run, it took more of MS-DOS's one segment than its call.
int answer(Console& console, Request request) {
  for (const auto line : banner)
    say(console, line);
  if (request == Request::show_help) {
    say(console, synopsis);
    say(console, help);
  } else {
    say(console, licence);
  }
  return finish(console) ? 0 : 1;
}

/// Reads the open list as a run does, each output a stream that only counts its bytes.
Failure check_list(RunState& state, const char* list_name, Warnings& warnings) {
  // Refused as the run refuses it, so that a script can trust a check; asked of the outputs'
  // names, as the run asks of a list that is no plain file, since a check opens no output.
  Failure failure = list_is_named(state.list.file) ? list_is_an_output(list_name) : wait_for(state, list_name);
  if (!failure.message)
    failure = write_all(state, warnings);
  for (Output& output : state.outputs.each)
    flush(output.stream);
  close_file(state.list.file);
  return failure;
}

/// Writes the setup files from the open list and undoes what it can of a run that fails.
Failure write_setup_files(RunState& state, const char* list_name, const Console& console, Warnings& warnings) {
  OutputSet& outputs = state.outputs;
  Failure failure = open_all(state, list_name, console);
  if (!failure.message)
    failure = write_all(state, warnings);
  if (!failure.message)
    failure = finish_outputs(outputs);
  // The last moment a request to stop leaves every name as it was.
  if (!failure.message && interrupted())
    failure = {&interruption};
  if (!failure.message)
    failure = commit_outputs(outputs, console);
  // Every new file is in place: nothing is undone, and the failure says that the names may not last.
  const bool in_place = failure.message == &names_not_durable;
  // A request to stop that came before the files were in place undoes the run, unless an
  // output could not be put back: then the failure that changed it is what the user must read.
  if (failure.message && !in_place && interrupted() && !outputs.mixed)
    failure = {&interruption};
  if (failure.message && !in_place) {
    const bool changed = abandon_outputs(outputs);
    // An output written in place cannot be given back its old bytes.
    if (changed && failure.message == &interruption)
      failure = {&interruption_in_place};
  }
  tell_left(outputs, console);
  close_file(state.list.file);
  const Failure close_failure = close_outputs(outputs);
  return failure.message ? failure : close_failure;
}

}  // namespace

int run(Arguments arguments) {
  Console console = open_console();
  const Options options = read_options(arguments, slash_marks_options());
  if (options.request == Request::refuse)
    return refuse_option(console, options);
  if (options.request != Request::list)
    return answer(console, options.request);
  const bool check = options.check;
  // A check that fails tells a script so apart from a list with warnings, as diff and grep do.
  const int failed_status = check ? 2 : 1;
  // Standard input is named as GNU tools name it, in the language of the messages.
  const char* list_name = options.list;
  if (options.standard_input) {
    list_name = text_of(console, standard_input, true).data();
  } else if (list_name != nullptr) {
    list_name = expand_wildcard(list_name);
  }
  // The list is opened once, first, and every later question about it is asked of that file.
  // The buffers are left as they are: only the bytes read or put into them are ever looked at,
  // and a short run touches no more of their pages than it uses.
  RunStateStorage<buffers_in_static_storage> storage;
  RunState& state = storage.make();
  state.standard_input = options.standard_input;
  const bool list_opened =
      list_name != nullptr && (options.standard_input ? open_standard_input(state.list.file) : open_list(list_name, state.list.file));
  const int list_error = list_opened ? 0 : last_error();
  // Refused before the banner, and on the other stream alone: written where it goes, the banner
  // would become part of the list or of a file the user has.
  if (list_name != nullptr && refuse_standard_streams(console, list_name, state, list_opened, false)) {
    close_file(state.list.file);
    return failed_status;
  }
  // Only once the list is open: it is named from where the run started. From here on every
  // output, lock and question about them is in that folder.
  Failure failure;
  if (list_name != nullptr && options.directory != nullptr && !change_folder(options.directory))
    failure = {&directory_change, options.directory, last_error()};
  // A check is refused as the run is, though it writes nothing to the outputs: what it said
  // would go into one of them, and a script must be able to trust it.
  if (list_name != nullptr && !failure.message &&
      refuse_standard_streams(console, list_name, state, list_opened, true)) {
    close_file(state.list.file);
    return with_folder_given_back(console, failed_status, failed_status);
  }
  // Every operand but the first, the list, wherever it stands.
  Scan scan{arguments, slash_marks_options()};
  bool list_passed = false;
  for (Token token; next_token(scan, token);) {
    if (token.option != Option::none)
      continue;
    if (list_passed)
      tell(token.text, text_of(console, ignored_argument, true));
    list_passed = true;
  }
  // A check says one line, which a script reads; a quiet run says only a failure, where it is
  // seen though standard output goes nowhere.
  if (options.quiet) {
    say_on_error(console);
  } else if (!check) {
    for (const auto line : banner)
      say(console, line);
  }
  if (list_name == nullptr) {
    // Two fixed lines, as the tool has always said them, then where to read more.
    say(console, no_argument);
    say(console, usage);
    finish(console);
    tell(console, try_help);
    return failed_status;
  }
  // Shown before the files are opened: a run may wait there for another one to finish.
  flush(console);

  Warnings warnings{&console, list_name, 0, 0, {}};
  if (!list_opened) {
    failure = interrupted() ? Failure{&interruption} : Failure{&input_open, list_name, list_error};
    close_file(state.list.file);
  } else if (failure.message) {
    close_file(state.list.file);
  } else if (check) {
    failure = check_list(state, list_name, warnings);
  } else {
    failure = write_setup_files(state, list_name, console, warnings);
  }

  tell_held_back(warnings);
  // Which file, and why, before the result, as on every failure: the system's own reason, or the
  // tool's where it gave none.
  if (failure.file != nullptr && (failure.error != 0 || failure.reason != nullptr))
    tell(failure.file, failure.reason ? text_of(console, *failure.reason, true) : error_text(failure.error));
  if (failure.message) {
    say(console, *failure.message);
  } else if (options.quiet) {
    // Quiet: the exit status tells, and a check's warnings were said.
  } else if (check) {
    say_checked(console, state.entries, warnings.given, state.outputs);
  } else {
    say(console, success);
  }
  const bool said_all = finish(console);
  if (failure.message == &interruption || failure.message == &interruption_in_place)
    end_interrupted();
  if (!said_all || failure.message)
    return with_folder_given_back(console, failed_status, failed_status);
  // A check fails on a warning: a list that the run would take otherwise than meant.
  return with_folder_given_back(console, check && warnings.given > 0 ? 1 : 0, failed_status);
}

}  // namespace vornak
