/*
 * Copies the file names and messages out of the compile-time format rows.
 */
#include "writers/formats.h"

namespace vornak {

constexpr std::array<SetupFile, format_count> setup_files = [] {
  std::array<SetupFile, format_count> files{};
  // Indexes match for_each_format's places: 2 is ip_bcast.
  for (std::size_t at = 0; at < format_count; ++at)
    files[at] = detail::formats[at].file;
  return files;
}();

}  // namespace vornak
