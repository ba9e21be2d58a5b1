// The replacement of the outputs, as the product runs it: the steps over the platform's table.

#include "system/replace.h"

#include "system/primitives.h"
#include "system/replace_steps.h"

namespace vornak {

namespace {

/// The steps over the platform's primitives.
using Platform = Steps<platform_primitives>;

}  // namespace

// Out of line: inlined into the run, it took more of MS-DOS's one segment than its call.
[[gnu::noinline]] bool begin_replacement(const char* name, File output, Replacement& replacement) {
  return Platform::begin_replacement(name, output, replacement);
}

const char* shown_name(const Replacement& replacement, const Left& left) {
  return Platform::shown_name(replacement, left);
}

void start_sending(const Replacement& replacement) {
  Platform::start_sending(replacement);
}

bool finish_replacement(File output, Replacement& replacement) {
  return Platform::finish_replacement(output, replacement);
}

bool finish_in_place(File output, const Replacement& replacement) {
  return Platform::finish_in_place(output, replacement);
}

std::size_t secure_all(std::span<const Pending> outputs) {
  return Platform::secure_all(outputs);
}

Committed commit_all(std::span<const Pending> outputs) {
  return Platform::commit_all(outputs);
}

void abandon_all(std::span<const Pending> outputs) {
  Platform::abandon_all(outputs);
}

void end_replacement(Replacement& replacement) {
  Platform::end_replacement(replacement);
}

}  // namespace vornak
