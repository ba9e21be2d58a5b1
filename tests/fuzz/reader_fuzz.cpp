// Any bytes as an address list: the reader's entries must be what the reading rules give, each
// entry read and parsed in one step must be the entry read and then parsed, the usual lines read
// against the lines before them must be what the parser makes of each alone, and the parser must
// read no byte beyond its text.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "input/parser.h"
#include "model.h"

namespace {

/// `text` and a closing NUL in a heap block of exactly that size, so that a read past the NUL is caught.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
  auto bytes = std::make_unique<char[]>(text.size() + 1);
  std::copy(text.begin(), text.end(), bytes.get());
  bytes[text.size()] = '\0';
  return bytes;
}

/// True when every line of `list` that next_usual_line() reads, against the lines before it, is an address ending in an odd number that read_address() reads alone, and every line that it does not read is not.
// Over the whole list at once, where the reader's runs of lines, short in this build, would
// keep few lines before each one.
bool usual_lines_read_alone(const std::string& list) {
  std::string bytes = list;
  // The buffer's slack behind the list, as the reader's holds it.
  bytes.append(vornak::entry_chunk, '\0');
  vornak::LineMemory memory;
  std::size_t at = 0;
  while (at + vornak::look_ahead <= list.size()) {
    vornak::UsualLines lines{bytes.data() + at, 1};
    std::string_view text;
    vornak::AddressBytes address{};
    const bool usual = vornak::next_usual_line(lines, memory, text, address);
    vornak::AddressBytes alone{};
    const std::size_t length = vornak::read_address(bytes.data() + at, alone);
    const char* const end = bytes.data() + at + length;
    const bool odd = (alone.word >> vornak::byte_shift<std::uint32_t>(3) & 1U) != 0;
    const std::size_t line_end = length == 0 || !odd ? 0 : *end == '\n' ? 1 : end[1] == '\n' ? 2 : 0;
    if (usual != (line_end != 0))
      return false;
    if (usual && (text.data() != bytes.data() + at || text.size() != length || address.word != alone.word ||
                  lines.at != end + line_end))
      return false;
    const std::size_t next = bytes.find('\n', at);
    at = usual ? at + length + line_end : next == std::string::npos ? list.size() : next + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  bool failed = false;
  const auto entries = vornak_fuzz::read_entries(list, failed);
  // A list that begins with a UTF-16 mark is read as its text, or refused: the model knows the
  // rules for bytes only, and the reader's tests hold the cases of UTF-16.
  const bool utf16 = list.size() >= 2 && ((list[0] == '\xFF' && list[1] == '\xFE') || (list[0] == '\xFE' && list[1] == '\xFF'));
  if (!utf16 && (failed || entries != vornak_fuzz::model_entries(list)))
    std::abort();

  if (!vornak_fuzz::parsed_as_read(list) || !usual_lines_read_alone(list))
    std::abort();

  vornak::Quad quad{};
  for (const auto& text : entries) {
    if (text.size() > 16 || text.find('\n') != std::string::npos)
      std::abort();
    vornak::parse_quad(exact_copy(text).get(), quad);
  }
  // The whole input as one text too: longer than any entry, with every byte value.
  vornak::parse_quad(exact_copy(list).get(), quad);
  return 0;
}
