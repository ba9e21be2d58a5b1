#include "run/run.h"

#include <array>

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
  std::array<Stream, 4> outputs;
};

/// How a run failed: the message, and whether standard error must show it too.
struct Failure {
  const Message* message = nullptr;
  bool on_standard_error = false;
};

/// Opens the four outputs in their fixed order; refuses two that are one file, or standard output redirected into one.
Failure open_outputs(Files& all) {
  const File out = standard_output();
  for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
    if (!open_output(output_names[slot], all.outputs[slot].file))
      return {&output_open[slot]};
    for (std::size_t earlier = 0; earlier < slot; ++earlier) {
      if (same_regular_file(all.outputs[earlier].file, all.outputs[slot].file))
        return {&output_open[slot]};
    }
    // The banner would already be in the file, and the message would follow it there.
    if (same_regular_file(all.outputs[slot].file, out))
      return {&output_open[slot], true};
  }
  return {};
}

/// Opens the list and the four outputs; on success the outputs are held for this run and ready to be written over.
Failure open_all(Files& all, const char* list_name) {
  if (!open_list(list_name, all.list.file))
    return {&input_open};
  for (const char* name : output_names) {
    if (is_list(all.list.file, list_name, name))
      return {&same_file};
  }
  if (const Failure failure = open_outputs(all); failure.message)
    return failure;
  // In the fixed order, so that two runs never wait for each other in a circle.
  for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
    if (!lock_output(all.outputs[slot].file))
      return {&output_open[slot]};
  }
  return {};
}

/// The first output, in the fixed order, that a write has failed on.
const Message* write_failure(const Files& all) {
  // Asked after every entry: one test of all four flags keeps that cheap when none is set.
  const auto& out = all.outputs;
  if (!out[0].failed && !out[1].failed && !out[2].failed && !out[3].failed)
    return nullptr;
  for (std::size_t slot = 0; slot < all.outputs.size(); ++slot) {
    if (all.outputs[slot].failed)
      return &output_write[slot];
  }
  return nullptr;
}

/// Writes the four setup files from the whole list.
const Message* write_all(Files& all) {
  auto& out = all.outputs;
  win32_header(out[win32]);
  win16_header(out[win16]);
  mac_header(out[mac]);
  javax_header(out[javax]);

  std::string_view text;
  Quad quad{};
  unsigned long number = 0;
  Decimal key;  // `number` as the registry keys write it
  while (next_entry(all.list, text)) {
    if (number == max_entries)
      return &too_many;
    // Parsed first: the bytes that the parser read need no escape in the REGEDIT4 value.
    const std::size_t parsed = parse_quad(text.data(), quad);
    win32_entry(out[win32], key.text(), text, parsed);
    win16_entry(out[win16], key.text(), text);
    mac_entry(out[mac], quad);
    javax_entry(out[javax], text);
    ++number;
    count_up(key);
    if (const Message* failure = write_failure(all))
      return failure;
  }
  if (all.list.failed)
    return &input_read;
  mac_close(out[mac], static_cast<unsigned>(number + 1));
  javax_close(out[javax]);
  return write_failure(all);
}

/// Closes every file still open, each output cut to what this run wrote into it; the first output, in order, whose bytes did not all reach the disk.
const Message* close_all(Files& all, bool written) {
  if (all.list.file.handle != -1)
    close_file(all.list.file);
  for (auto& stream : all.outputs) {
    if (stream.file.handle == -1)
      continue;
    flush(stream);
    // Written over in place and cut only now: emptying a file first costs the file system
    // more than all of a run's own work. A run that failed keeps what it wrote so far; one
    // that never got to write leaves every old file as it was.
    if (written && !cut_output(stream.file, stream.length))
      stream.failed = true;
    if (!close_file(stream.file))
      stream.failed = true;
  }
  return write_failure(all);
}

}  // namespace

int run(const char* list_name) {
  Console console = open_console();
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

  // The buffers are left as they are: only the bytes read or put into them are ever looked at.
  Files files;
  Failure failure = open_all(files, list_name);
  const bool opened = failure.message == nullptr;
  if (opened)
    failure.message = write_all(files);
  const Message* close_failure = close_all(files, opened);
  if (!failure.message)
    failure.message = close_failure;

  const Message& result = failure.message ? *failure.message : success;
  say(console, result);
  if (failure.on_standard_error) {
    write_standard_error(console.utf8 ? result.utf8 : result.shift_jis);
    write_standard_error("\r\n");
  }
  return finish(console) && !failure.message ? 0 : 1;
}

}  // namespace vornak
