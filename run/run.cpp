#include "run/run.h"

#include <algorithm>
#include <array>
#include <cstring>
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

/// How a run failed: the message, and what standard error says of it.
struct Failure {
  const Message* message = nullptr;
  bool on_standard_error = false;  ///< the message itself goes to standard error too
  const char* file = nullptr;      ///< the file it concerns, as the user named it or the tool writes it
  int error = 0;                   ///< the system's reason, where it gave one
  const Message* reason = nullptr;  ///< the tool's own reason, where the system gave none
};

/// The failure to open output `slot`, with the system's reason.
Failure open_failure(std::size_t slot) {
  return {output_open[slot], false, output_names[slot], last_error()};
}

/// Opens output `slot`; refuses one that is another output, or standard output redirected into it.
Failure open_output_slot(Files& all, std::size_t slot) {
  if (!open_output(output_names[slot], all.held[slot], all.created[slot]))
    return open_failure(slot);
  for (std::size_t other = 0; other < output_names.size(); ++other) {
    if (other != slot && all.held[other].handle != -1 && same_regular_file(all.held[other], all.held[slot])) {
      const std::size_t later = std::max(slot, other);
      return {output_open[later], false, output_names[later], 0, &same_as_output};
    }
  }
  // The banner would already be in the file, and the message would follow it there.
  if (same_regular_file(all.held[slot], standard_output()))
    return {output_open[slot], true, output_names[slot], 0, &standard_output_there};
  return {};
}

/// Locks the four outputs in the order of what they are, so that no two runs wait for each other in a circle; false when the user stopped the run meanwhile.
bool lock_in_order(Files& all, const Console& console, bool& warned, bool& said_waiting) {
  // Each identity asked once: a key that changed midway would be no order at all.
  std::array<Identity, 4> keys;
  for (std::size_t slot = 0; slot < keys.size(); ++slot)
    keys[slot] = identity_of(all.held[slot]);
  std::array<std::size_t, 4> order = {0, 1, 2, 3};
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(keys[a].device, keys[a].high, keys[a].low, a) < std::tie(keys[b].device, keys[b].high, keys[b].low, b);
  });
  for (const std::size_t slot : order) {
    Lock lock = lock_output(all.held[slot], false);
    if (lock == Lock::busy) {
      // Said once, before the wait: a run that only waited would look hung.
      if (!said_waiting)
        tell(console, waiting);
      said_waiting = true;
      lock = lock_output(all.held[slot], true);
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

/// Locks the outputs; where a name no longer leads to its file once the lock is had (the run that held it replaced or removed it), opens the name again and locks anew.
Failure lock_outputs(Files& all, const Console& console) {
  bool warned = false;
  bool said_waiting = false;
  for (;;) {
    if (!lock_in_order(all, console, warned, said_waiting))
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
Failure open_all(Files& all, const char* list_name, const Console& console) {
  for (const char* name : output_names) {
    if (is_list(all.list.file, list_name, name))
      return {&same_file, false, list_name, 0, &list_is_output};
  }
  if (!wait_for_list(list_name, all.list.file))
    return interrupted() ? Failure{&interruption} : Failure{&input_open, false, list_name, last_error()};
  for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
    if (const Failure failure = open_output_slot(all, slot); failure.message)
      return failure;
  }
  if (const Failure failure = lock_outputs(all, console); failure.message)
    return failure;
  for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
    if (!begin_replacement(slot, output_names[slot], all.held[slot], all.replacements[slot]))
      return open_failure(slot);
    all.outputs[slot].file = all.replacements[slot].file;
    all.outputs[slot].stopped = &all.stopped;
  }
  return {};
}

/// The first output, in the fixed order, that a write has failed on.
// Cold: kept out of the loop over the entries, which only tests the flag that a failed write sets.
[[gnu::cold]] Failure write_failure(const Files& all) {
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    if (all.outputs[slot].failed)
      return {output_write[slot], false, output_names[slot], all.outputs[slot].error};
  }
  return {};
}

/// Writes `number` in decimal at `to`; how many digits.
std::size_t decimal(unsigned long number, char* to) {
  char digits[20];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  for (std::size_t at = 0; at < count; ++at)
    to[at] = digits[count - 1 - at];
  return count;
}

/// The warnings about list lines that are no address or that split, on standard error.
struct Warnings {
  const Console* console = nullptr;
  const char* list_name = nullptr;
  unsigned long given = 0;   ///< warnings said, or held back past the most
  unsigned long pieces = 0;  ///< entries taken so far from the line being read, before its last
  unsigned long continued = 0;  ///< entries so far that did not end their line: the line of an entry follows from its number
};

/// Says one warning about line `line` of the list, unless 20 have been said already.
void warn(Warnings& warnings, unsigned long line, const Message& what, std::string_view value) {
  constexpr unsigned long most = 20;
  if (++warnings.given > most)
    return;
  // "list.txt:7", as editors and build systems read a place in a file.
  char where[64];
  const std::string_view name = warnings.list_name;
  std::size_t length = std::min<std::size_t>(name.size(), sizeof where - 24);
  std::memcpy(where, name.data(), length);
  where[length++] = ':';
  length += decimal(line, where + length);
  tell({where, length}, text_of(*warnings.console, what, true), value);
}

/// Warns about the line that ended with the entry `text`, which was read into `quad`.
[[gnu::cold]] void check_line(Warnings& warnings, unsigned long line, std::string_view text, const Quad& quad, bool address) {
  char value[24];
  // The entries before the one that ended the line, and that one.
  const unsigned long entries = warnings.pieces + (warnings.pieces > 0 ? 1 : 0);
  if (entries > 1) {
    const std::size_t digits = decimal(entries, value);
    warn(warnings, line, split_line, {value, digits});
  } else if (!text.empty() && !address) {
    // What the Mac table gets for it: the places the line did not reach keep the line before's.
    std::size_t length = 0;
    for (std::size_t place = 0; place < quad.size(); ++place) {
      if (place > 0)
        value[length++] = '.';
      length += decimal(static_cast<unsigned char>(quad[place]), value + length);
    }
    warn(warnings, line, not_address, {value, length});
  }
  warnings.pieces = 0;
}

/// Writes the four setup files from the whole list, warning about its lines that are no address.
Failure write_all(Files& all, Warnings& warnings) {
  auto& out = all.outputs;
  win32_header(out[win32]);
  win16_header(out[win16]);
  mac_header(out[mac]);
  javax_header(out[javax]);

  std::string_view text;
  Quad quad{};
  unsigned long number = 0;
  Decimal key;  // `number` as the registry keys write it
  bool address = false;
  while (next_entry(all.list, text)) {
    if (interrupted())
      return {&interruption};
    if (number == max_entries)
      return {&too_many, false, warnings.list_name};
    // Parsed first: the bytes that the parser read need no escape in the REGEDIT4 value.
    const Parsed parsed = parse_quad(text.data(), quad);
    win32_entry(out[win32], key.text(), text, parsed.read);
    win16_entry(out[win16], key.text(), text);
    mac_entry(out[mac], quad);
    javax_entry(out[javax], text);
    ++number;
    count_up(key);
    // Set by the first write that fails.
    if (all.stopped)
      return write_failure(all);
    // Most lines are one address, read whole: those cost a test or two and no call. A NUL cuts
    // the text short, and the parser then sees no more than its piece.
    address = parsed.address;
    if (!all.list.line_ended) {
      ++warnings.pieces;
      ++warnings.continued;
    } else if (warnings.pieces > 0 || (!address && !text.empty())) {
      check_line(warnings, number - warnings.continued, text, quad, address);
    }
  }
  if (interrupted())
    return {&interruption};
  if (all.list.failed)
    return {&input_read, false, warnings.list_name, all.list.error};
  // A last line without a line end: its last entry was counted as one before the last.
  if (number > 0 && !all.list.line_ended) {
    --warnings.pieces;
    if (warnings.pieces > 0 || (!address && !text.empty()))
      check_line(warnings, number - warnings.continued + 1, text, quad, address);
  }
  mac_close(out[mac], static_cast<unsigned>(number + 1));
  javax_close(out[javax]);
  return write_failure(all);
}

/// Puts every new file in the place of its output, in the fixed order, once all their bytes are out; the first output, in order, that could not be written or replaced.
Failure replace_all(Files& all) {
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    Stream& stream = all.outputs[slot];
    flush(stream);
    // Written over in place and cut only now, as a file that cannot be replaced must be.
    if (all.replacements[slot].in_place && !stream.failed && !cut_output(stream.file, stream.length)) {
      stream.failed = true;
      stream.error = last_error();
    }
  }
  if (const Failure failure = write_failure(all); failure.message)
    return failure;
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    Replacement& replacement = all.replacements[slot];
    if (!replacement.in_place && !finish_replacement(slot, output_names[slot], all.held[slot], replacement))
      return {output_write[slot], false, output_names[slot], last_error()};
  }
  return {};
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
Failure close_all(Files& all) {
  if (all.list.file.handle != -1)
    close_file(all.list.file);
  Failure failure;
  for (std::size_t slot = 0; slot < all.held.size(); ++slot) {
    if (all.held[slot].handle == -1)
      continue;
    // An output written in place is its own new file: its bytes may be lost only now.
    if (!close_file(all.held[slot]) && all.replacements[slot].in_place && failure.message == nullptr)
      failure = {output_write[slot], false, output_names[slot], last_error()};
  }
  return failure;
}

/// True when `argument` is `long_form` or `short_form`.
bool is_option(const char* argument, std::string_view long_form, std::string_view short_form) {
  return argument != nullptr && (argument == long_form || argument == short_form);
}

/// Answers --help and --version, which write no file; false for any other argument.
bool answer_option(Console& console, const char* argument, int& status) {
  const bool asks_help = is_option(argument, "--help", "-h") || (slash_asks_help() && is_option(argument, "/?", "/?"));
  const bool asks_version = is_option(argument, "--version", "-V");
  if (!asks_help && !asks_version)
    return false;
  for (const auto line : banner)
    say(console, line);
  if (asks_help) {
    say(console, usage);
    say(console, help);
  } else {
    say(console, licence);
  }
  status = finish(console) ? 0 : 1;
  return true;
}

}  // namespace

int run(Arguments arguments) {
  Console console = open_console();
  int status = 1;
  if (answer_option(console, arguments.first, status))
    return status;
  // "--" stands before a list whose name looks like an option.
  const char* list_name = is_option(arguments.first, "--", "--") ? arguments.second : arguments.first;
  // The buffers are left as they are: only the bytes read or put into them are ever looked at.
  Files files;
  const bool list_opened = list_name != nullptr && open_list(list_name, files.list.file);
  const int list_error = list_opened ? 0 : last_error();
  // Refused before the banner, and on standard error alone: written to standard output, the
  // banner would become part of the list.
  if (list_opened && is_standard_output(files.list.file)) {
    tell(console, same_file);
    tell(list_name, text_of(console, standard_output_there, true));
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

  Warnings warnings{&console, list_name};
  Failure failure;
  if (!list_opened) {
    failure = interrupted() ? Failure{&interruption} : Failure{&input_open, false, list_name, list_error};
  } else {
    failure = open_all(files, list_name, console);
  }
  if (!failure.message)
    failure = write_all(files, warnings);
  if (!failure.message)
    failure = replace_all(files);
  // A request to stop that came before the files were in place undoes the run.
  if (failure.message && interrupted())
    failure = {&interruption};
  if (failure.message)
    abandon_all(files);
  const Failure close_failure = close_all(files);
  if (!failure.message)
    failure = close_failure;

  if (warnings.given > 20) {
    char count[24];
    const std::size_t digits = decimal(warnings.given - 20, count);
    tell(list_name, text_of(console, more_warnings, true), {count, digits});
  }
  const Message& result = failure.message ? *failure.message : success;
  say(console, result);
  if (failure.on_standard_error)
    tell(console, result);
  // Which file, and why: the system's own reason, or the tool's where it gave none.
  if (failure.file != nullptr && (failure.error != 0 || failure.reason != nullptr))
    tell(failure.file, failure.reason ? text_of(console, *failure.reason, true) : error_text(failure.error));
  const bool said_all = finish(console);
  if (failure.message == &interruption)
    end_interrupted();
  return said_all && !failure.message ? 0 : 1;
}

}  // namespace vornak
