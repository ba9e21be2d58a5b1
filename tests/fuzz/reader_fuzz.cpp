// Any bytes as an address list: the reader's entries must be what the reading rules give, and
// the parser must read no byte beyond its text.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "input/parser.h"
#include "model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string list(reinterpret_cast<const char*>(data), size);
  bool failed = false;
  const auto entries = vornak_fuzz::read_entries(list, failed);
  if (failed || entries != vornak_fuzz::model_entries(list))
    std::abort();

  vornak::Quad quad{};
  for (const auto& text : entries) {
    if (text.size() > 16 || text.find('\n') != std::string::npos)
      std::abort();
    // An exact-size heap copy, so that a read past the text is caught.
    const auto bytes = std::make_unique<char[]>(text.size());
    std::copy(text.begin(), text.end(), bytes.get());
    vornak::parse_quad({bytes.get(), text.size()}, quad);
  }
  // The whole input as one text too: longer than any entry, with every byte value.
  const auto whole = std::make_unique<char[]>(size);
  std::copy(list.begin(), list.end(), whole.get());
  vornak::parse_quad({whole.get(), size}, quad);
  return 0;
}
