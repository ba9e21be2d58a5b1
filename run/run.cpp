#include "run/run.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "input/parser.h"
#include "input/reader.h"
#include "run/console.h"
#include "run/messages.h"
#include "writers/writers.h"

namespace vornak {

namespace {

enum Slot { win32, win16, mac, javax };

// The editions look for these names. The Mac table has no extension: on MS-DOS it was
// written as "ip_bcast.", whose point only marks the empty extension.
constexpr std::array<const char*, 4> output_names = {"ipmsg32.reg", "ipmsg16.reg", "ip_bcast", "ip.lst"};

// The Mac table counts its records in two bytes, and record 0 is 255.255.255.255.
constexpr unsigned long max_entries = 65534;

/// Everything one run holds open.
struct Files {
  Reader list;
  std::array<Stream, 4> outputs;
};

/// Opens an output for writing without emptying it, creating it where it is missing.
std::FILE* open_output(const char* name) {
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::status(name, error)))
    return std::fopen(name, "r+b");
  return std::fopen(name, "wb");
}

/// Opens the list and the four outputs; on success the outputs are emptied and ready to write.
const Message* open_all(Files& files, const char* list_path) {
  std::error_code error;
  files.list.file = std::fopen(list_path, "rb");
  if (files.list.file == nullptr || std::filesystem::is_directory(list_path, error))
    return &input_open;
  for (const char* name : output_names) {
    if (std::filesystem::equivalent(list_path, name, error))
      return &same_file;
  }
  for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
    files.outputs[slot].file = open_output(output_names[slot]);
    if (!files.outputs[slot].file)
      return &output_open[slot];
    std::setvbuf(files.outputs[slot].file, nullptr, _IONBF, 0);
  }
  // Emptied only now, so that a run that cannot open all of its files leaves the old ones whole.
  for (std::size_t slot = 0; slot < output_names.size(); ++slot) {
    if (std::filesystem::is_regular_file(output_names[slot], error))
      std::filesystem::resize_file(output_names[slot], 0, error);
    if (error)
      return &output_write[slot];
  }
  return nullptr;
}

/// The first output, in the fixed order, that a write has failed on.
const Message* write_failure(const Files& files) {
  for (std::size_t slot = 0; slot < files.outputs.size(); ++slot) {
    if (files.outputs[slot].failed)
      return &output_write[slot];
  }
  return nullptr;
}

/// Writes the four setup files from the whole list.
const Message* write_all(Files& files) {
  auto& out = files.outputs;
  win32_header(out[win32]);
  win16_header(out[win16]);
  mac_header(out[mac]);
  javax_header(out[javax]);

  std::string_view text;
  Quad quad{};
  unsigned long number = 0;
  Decimal key;  // `number` as the registry keys write it
  while (next_entry(files.list, text)) {
    if (number == max_entries)
      return &too_many;
    win32_entry(out[win32], key.text(), text);
    win16_entry(out[win16], key.text(), text);
    parse_quad(text, quad);
    mac_entry(out[mac], quad);
    javax_entry(out[javax], text);
    ++number;
    count_up(key);
    if (const Message* failure = write_failure(files))
      return failure;
  }
  if (files.list.failed)
    return &input_read;
  mac_close(out[mac], static_cast<unsigned>(number + 1));
  javax_close(out[javax]);
  return write_failure(files);
}

/// Closes every file still open; the first output, in order, whose bytes did not all reach the disk.
const Message* close_all(Files& files) {
  if (files.list.file)
    std::fclose(files.list.file);
  for (auto& stream : files.outputs) {
    if (!stream.file)
      continue;
    flush(stream);
    if (std::fclose(stream.file) != 0)
      stream.failed = true;
  }
  return write_failure(files);
}

}  // namespace

int run(int argc, char** argv) {
  Console console = open_console();
  for (const auto line : banner)
    say(console, line);
  if (argc < 2) {
    say(console, no_argument);
    say(console, usage);
    finish(console);
    return 1;
  }

  auto files = std::make_unique<Files>();
  const Message* failure = open_all(*files, argv[1]);
  if (!failure)
    failure = write_all(*files);
  const Message* close_failure = close_all(*files);
  if (!failure)
    failure = close_failure;

  say(console, failure ? *failure : success);
  return finish(console) && !failure ? 0 : 1;
}

}  // namespace vornak
