// Byte counts as the install-folder page shows them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace installer {

// Size of the required-space and free-space texts.
constexpr size_t kSizeTextBytes = 32;

// Writes `bytes` as "%.1fGB" (from 1 GB), "%.1fMB" (from 1 MB) or "%.1fKB"; counts
// below 1 KB show as "0.0KB".
void format_size(char (&out)[kSizeTextBytes], uint64_t bytes);

}  // namespace installer
