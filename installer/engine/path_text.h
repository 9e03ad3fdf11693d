// Text and paths composed in fixed-size buffers, on top of JoinText: what would not fit
// with its NUL is refused (false, empty text), never cut or overflowed.
#pragma once

#include <cstddef>

namespace installer {

// `format` with its first "%s" replaced by `value`; other text is copied as it stands, so
// a text from the string table is never handed to printf.
bool format_one_text(char* out, size_t out_size, const char* format, const char* value);
template <size_t N>
bool format_one_text(char (&out)[N], const char* format, const char* value) {
  return format_one_text(out, N, format, value);
}

// True when the last character of `path` is "\" (not the second byte of a two-byte
// character).
bool ends_with_separator(const char* path);

// "folder\name", with one "\" between them whether or not `folder` ends with one.
bool join_path(char* out, size_t out_size, const char* folder, const char* name);
template <size_t N>
bool join_path(char (&out)[N], const char* folder, const char* name) {
  return join_path(out, N, folder, name);
}

}  // namespace installer
