// Finding "\" in a path of code page 936 text. The second byte of a two-byte character
// may have the value of "\" (0x5C); such characters are stepped over whole.
#pragma once

#include <cstddef>

namespace installer {

// Index of the first "\" in path[from, length), or `length` when there is none.
// `from` must be at the start of a character.
inline size_t next_separator(const char* path, size_t from, size_t length) {
  for (size_t i = from; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c == '\\') return i;
    if (c >= 0x81 && c <= 0xFE && i + 1 < length) ++i;  // lead byte: skip its partner
  }
  return length;
}

}  // namespace installer
