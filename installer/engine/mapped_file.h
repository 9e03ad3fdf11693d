// A whole file mapped read-only, for the readers of the package and the uninstall log:
// they parse it in place with a cursor bounded by the file's size.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "system/win_handles.h"

namespace installer {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // False when the file cannot be opened or mapped. An empty file maps to no bytes.
  bool open(const char* path);
  const uint8_t* data() const { return view_; }
  size_t size() const { return size_; }

 private:
  FileHandle file_;
  KernelHandle mapping_;
  const uint8_t* view_ = nullptr;
  size_t size_ = 0;
};

}  // namespace installer
