// Any bytes as an address list: the reader's entries must be what the reading rules give, each
// entry read and parsed in one step must be the entry read and then parsed, and the parser must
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

  if (!vornak_fuzz::parsed_as_read(list))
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
