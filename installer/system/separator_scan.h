// Finding "\" in a path of code page 936 text. The second byte of a two-byte character
// may have the value of "\" (0x5C); such characters are stepped over whole.
#pragma once

#include <cstddef>

namespace installer {

// Whether `c` starts a two-byte character.
inline bool is_lead_byte(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x81 && u <= 0xFE;
}

// Index of the first "\" in path[from, length), or `length` when there is none.
// `from` must be at the start of a character.
inline size_t next_separator(const char* path, size_t from, size_t length) {
  for (size_t i = from; i < length; ++i) {
    if (path[i] == '\\') return i;
    if (is_lead_byte(path[i]) && i + 1 < length) ++i;  // skip its partner
  }
  return length;
}

}  // namespace installer
