// Text composed in the setup program's fixed-size buffers. A result that would not fit
// (with its terminator) is refused, leaving an empty text, never a cut or overrun one.
#pragma once

#include <cstddef>
#include <cstring>

namespace installer {

// Writes first + second (second may be null) into out[size]; false when it does not fit.
inline bool JoinText(char* out, size_t size, const char* first, const char* second = nullptr) {
  const size_t a = std::strlen(first);
  const size_t b = second ? std::strlen(second) : 0;
  if (size == 0) return false;
  if (a + b >= size) {
    out[0] = '\0';
    return false;
  }
  std::memmove(out, first, a);
  if (b) std::memmove(out + a, second, b);
  out[a + b] = '\0';
  return true;
}

template <size_t N>
bool JoinText(char (&out)[N], const char* first, const char* second = nullptr) {
  return JoinText(out, N, first, second);
}

}  // namespace installer
