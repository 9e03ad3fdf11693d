/*
 * Formats a byte count with one decimal in binary units.
 */
#include "system/size_text.h"

#include <cstdio>

namespace installer {

void format_size(char (&out)[kSizeTextBytes], uint64_t bytes) {
  constexpr uint64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
  const double n = double(bytes);
  if (bytes >= kGiga) {
    // Example: 1536 bytes is below 1 MB, giving "1.5KB".
    std::snprintf(out, sizeof out, "%.1fGB", n * (1.0 / double(kGiga)));
  } else if (bytes >= kMega) {
    std::snprintf(out, sizeof out, "%.1fMB", n * (1.0 / double(kMega)));
  } else if (bytes >= kKilo) {
    std::snprintf(out, sizeof out, "%.1fKB", n * (1.0 / double(kKilo)));
  } else {
    // Counts below 1024 bytes all print "0.0KB".
    std::snprintf(out, sizeof out, "%.1fKB", 0.0);
  }
}

}  // namespace installer
