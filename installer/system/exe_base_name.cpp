#include "system/exe_base_name.h"

#include <cstring>

#include "system/separator_scan.h"

namespace installer {

bool exe_base_name(const char* path, char* out, size_t out_size) {
  if (out_size == 0) return false;
  std::memset(out, 0, out_size);
  const size_t length = std::strlen(path);
  size_t start = 0;
  for (size_t at = next_separator(path, 0, length); at < length;
       at = next_separator(path, at + 1, length)) {
    start = at + 1;
  }
  // '.' never occurs as the second byte of a two-byte character, so a plain search is safe.
  const char* dot = std::strchr(path + start, '.');
  size_t span = dot ? static_cast<size_t>(dot - (path + start)) : length - start;
  if (span > out_size - 1) span = out_size - 1;
  std::memcpy(out, path + start, span);
  return true;
}

}  // namespace installer
