#pragma once

#include <cstddef>
#include <string_view>

#include "input/parser.h"
#include "writers/stream.h"

namespace vornak {

/// Writes "REGEDIT4", the first line of the Win32 registry script.
void win32_header(Stream& out);

/// Writes the key of the entry numbered `number` (decimal) and its unnamed value `text`, escaped as a REGEDIT4 string and without a Shift_JIS lead byte that ends it; the first `plain` bytes of `text` are known to need no escape.
void win32_entry(Stream& out, std::string_view number, std::string_view text, std::size_t plain);

/// Writes "REGEDIT", the first line of the Win16 registry script.
void win16_header(Stream& out);

/// Writes the line that sets the key numbered `number` (decimal) to `text`, byte for byte.
void win16_entry(Stream& out, std::string_view number, std::string_view text);

/// Writes the two-byte placeholder of the record count and record 0, FF FF FF FF.
void mac_header(Stream& out);

/// Writes one record: the low 8 bits of each place of `quad`.
void mac_entry(Stream& out, const Quad& quad);

/// Writes `count` big-endian over the placeholder at the start of the Mac table.
void mac_close(Stream& out, unsigned count);

/// Writes "255.255.255.255", the start of the Java/X list.
void javax_header(Stream& out);

/// Writes a comma and `text`.
void javax_entry(Stream& out, std::string_view text);

/// Writes the line end that closes the Java/X list.
void javax_close(Stream& out);

}  // namespace vornak
