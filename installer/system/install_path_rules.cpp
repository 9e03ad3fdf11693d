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

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The end of the path component starting at `from` (a separator or the end).
size_t component_end(const char* path, size_t from) {
  size_t i = from;
  while (path[i] && !is_separator(path[i])) i += (is_lead_byte(path[i]) && path[i + 1]) ? 2 : 1;
  return i;
}

size_t skip_separators(const char* path, size_t from) {
  while (is_separator(path[from])) ++from;
  return from;
}

}  // namespace

bool names_folder_below_volume_root(const char* path) {
  if (!path) return false;
  size_t at = 0;
  const unsigned char first = static_cast<unsigned char>(path[0]);
  if (((first | 0x20) >= 'a' && (first | 0x20) <= 'z') && path[1] == ':' && is_separator(path[2])) {
    at = 3;
  } else if (is_separator(path[0]) && is_separator(path[1])) {
    // "\\server\share\": both names are part of the root.
    for (int name = 0; name < 2; ++name) {
      const size_t start = skip_separators(path, at);
      at = component_end(path, start);
      if (at == start) return false;
    }
  } else {
    return false;  // relative, or "C:folder": where it ends up depends on the moment
  }
  int depth = 0;
  for (at = skip_separators(path, at); path[at]; at = skip_separators(path, at)) {
    const size_t end = component_end(path, at);
    const size_t length = end - at;
    if (length == 2 && path[at] == '.' && path[at + 1] == '.') {
      if (depth > 0) --depth;
    } else if (!(length == 1 && path[at] == '.')) {
      ++depth;
    }
    at = end;
  }
  return depth > 0;
}

}  // namespace installer
