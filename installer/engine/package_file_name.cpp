/*
 * Checks a package file name part by part between "\" separators, refusing an empty name and any
 * part that is empty, "." or "..", or that holds a colon.
 */
#include "engine/package_file_name.h"

#include <cstring>

#include "system/separator_scan.h"

namespace installer {

bool is_safe_package_name(const char* name) {
  const size_t length = std::strlen(name);
  if (length == 0) return false;
  size_t part_start = 0;
  while (part_start <= length) {
    const size_t part_end = next_separator(name, part_start, length);
    const size_t part_length = part_end - part_start;
    const char* part = name + part_start;
    if (part_length == 0) return false;
    // A part of one or two bytes that matches the start of ".." is "." or "..", so "a\..\b" is
    // refused here.
    if (part_length <= 2 && std::strncmp(part, "..", part_length) == 0) return false;
    if (std::memchr(part, ':', part_length)) return false;
    part_start = part_end + 1;
  }
  return true;
}

}  // namespace installer
