// Free space on the install volume, measured against what the package needs.
#pragma once

#include <cstdint>

#include "system/size_text.h"

namespace installer {

// Returned by free_disk_bytes when the volume cannot be measured.
constexpr uint64_t kUnknownFreeBytes = ~uint64_t(0);

// The two size texts the folder page shows beside the path.
struct DiskSpaceTexts {
  char required[kSizeTextBytes];  // filled by the folder page from required_space
  char free[kSizeTextBytes];      // filled by has_enough_space
};
DiskSpaceTexts& disk_space_texts();

// Bytes free on the volume whose root is `root` (all users' figure, not the caller's
// quota), or kUnknownFreeBytes.
uint64_t free_disk_bytes(const char* root);

// Writes the free space of `root` into the free-space text and says whether it exceeds
// the package's required_space. False also when the volume cannot be measured.
bool has_enough_space(const char* root);

}  // namespace installer
