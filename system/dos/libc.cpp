// MS-DOS: what the compiler may call of a C library, which the edition does not have.

#include <cstddef>

#include "system/dos/calls.h"

// What the compiler may call: the memory functions of the C library, and the one that
// std::string_view calls for a position out of range, which the tool never passes. This file is
// compiled freestanding, so that these loops do not become calls to themselves.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<char*>(to);
  const auto* in = static_cast<const char*>(from);
  while (size-- > 0)
    *out++ = *in++;
  return to;
}

void* memmove(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<char*>(to);
  const auto* in = static_cast<const char*>(from);
  if (out < in) {
    while (size-- > 0)
      *out++ = *in++;
  } else {
    while (size-- > 0)
      out[size] = in[size];
  }
  return to;
}

void* memset(void* to, int value, std::size_t size) {
  auto* out = static_cast<char*>(to);
  while (size-- > 0)
    *out++ = static_cast<char>(value);
  return to;
}

void* memchr(const void* bytes, int value, std::size_t size) {
  const auto* at = static_cast<const unsigned char*>(bytes);
  for (; size > 0; --size, ++at) {
    if (*at == static_cast<unsigned char>(value))
      return const_cast<unsigned char*>(at);
  }
  return nullptr;
}

int memcmp(const void* a, const void* b, std::size_t size) {
  const auto* first = static_cast<const unsigned char*>(a);
  const auto* second = static_cast<const unsigned char*>(b);
  for (; size > 0; --size, ++first, ++second) {
    if (*first != *second)
      return *first < *second ? -1 : 1;
  }
  return 0;
}

std::size_t strlen(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}

}  // extern "C"

namespace std {

void __throw_out_of_range_fmt(const char* /*format*/, ...) {  // NOLINT
  vornak::dos::exit(1);
}

}  // namespace std
