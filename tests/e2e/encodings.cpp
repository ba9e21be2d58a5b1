// Bytes spelled in hex, and text converted by the C library: a case's own reference, never the tool's code.

#include "encodings.h"

#include <iconv.h>

#include <cstddef>

namespace vornak_test {

std::string bytes(const std::string& hex) {
  std::string out;
  std::string digits;
  for (const char c : hex) {
    if (c == ' ')
      continue;
    digits += c;
    if (digits.size() == 2) {
      out += static_cast<char>(std::stoi(digits, nullptr, 16));
      digits.clear();
    }
  }
  return out;
}

std::string convert(const std::string& text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return std::string("(iconv has no ") + from + " to " + to + ")";
  std::string in = text;
  std::string out(in.size() * 4 + 16, '\0');
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  iconv(cd, &in_at, &in_left, &out_at, &out_left);
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

std::string shift_jis(const std::string& utf8) {
  return convert(utf8, "UTF-8", "CP932");
}

}  // namespace vornak_test
