#include "system/install_path_rules.h"

#include <cstring>

#include "system/separator_scan.h"

namespace installer {

VolumeRootSearch::VolumeRootSearch(const char* path)
    : path_(path ? path : ""), length_(strnlen(path_, kInstallPathLimit)) {}

bool VolumeRootSearch::Next() {
  if (length_ == 0 || length_ >= kInstallPathLimit) return false;
  if (length_ <= 3) {
    // "C:\", "C:" or shorter: the only candidate is the path itself.
    if (short_path_) return false;
    at_end_ = short_path_ = true;
    std::memcpy(root_, path_, length_);
    root_[length_] = '\0';
    return true;
  }
  if (at_end_) return false;
  const size_t slash = next_separator(path_, position_, length_);
  if (slash == length_) return false;
  position_ = slash + 1;
  at_end_ = position_ == length_;
  std::memcpy(root_, path_, position_);
  root_[position_] = '\0';
  return true;
}

bool VolumeRootSearch::NamesFolderBelowRoot() const {
  if (root_[0] == '\0' || short_path_ || position_ >= length_) return false;
  return path_[position_] != '\\';
}

}  // namespace installer
