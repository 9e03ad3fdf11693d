/*
 * Builds text in fixed buffers: finds a path's last separator with the two-byte-aware scan,
 * replaces one "%s" by copying, and joins a folder and a name with a single "\".
 */
#include "engine/path_text.h"

#include <cstring>

#include "system/bounded_text.h"
#include "system/separator_scan.h"

namespace installer {

bool ends_with_separator(const char* path) {
  const size_t length = std::strlen(path);
  size_t last = length;
  for (size_t at = next_separator(path, 0, length); at < length;
       at = next_separator(path, at + 1, length)) {
    last = at;
  }
  // last stays at length when no separator is found, so "C:\App" and "" give false, while "C:\"
  // gives true.
  return length != 0 && last == length - 1;
}

bool format_one_text(char* out, size_t out_size, const char* format, const char* value) {
  const char* slot = std::strstr(format, "%s");
  if (!slot) return JoinText(out, out_size, format);
  const size_t before_length = static_cast<size_t>(slot - format);
  // A prefix with no room for its NUL fails with out emptied; "Remove %s" has 7 bytes before the
  // slot and needs an out_size of at least 8.
  if (before_length >= out_size) {
    if (out_size != 0) out[0] = '\0';
    return false;
  }
  std::memcpy(out, format, before_length);
  out[before_length] = '\0';
  return JoinText(out, out_size, out, value) && JoinText(out, out_size, out, slot + 2);
}

bool join_path(char* out, size_t out_size, const char* folder, const char* name) {
  return JoinText(out, out_size, folder, ends_with_separator(folder) ? nullptr : "\\") &&
         JoinText(out, out_size, out, name);
}

}  // namespace installer
