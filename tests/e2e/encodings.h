#pragma once

// Bytes a case writes itself, to compare the tool's with: spelled in hex, or converted by the C library.

#include <string>

namespace vornak_test {

/// The bytes that `hex` spells, two digits a byte, blanks ignored.
std::string bytes(const std::string& hex);

/// `text` converted by the C library's iconv from one encoding to another.
std::string convert(const std::string& text, const char* from, const char* to);

/// `utf8` in Shift_JIS, converted by the C library, as a test's own reference.
std::string shift_jis(const std::string& utf8);

}  // namespace vornak_test
