/*
 * Opens a file read-only, records its size and maps all of it into one read-only view; data() and
 * size() then bound every read until the object is destroyed.
 */
#include "engine/mapped_file.h"

namespace installer {

MappedFile::~MappedFile() {
  if (view_) UnmapViewOfFile(view_);
}

bool MappedFile::open(const char* path) {
  file_.reset(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_) return false;
  DWORD high = 0;
  const DWORD low = GetFileSize(file_.get(), &high);
  // A file of exactly 0xFFFFFFFF bytes also returns INVALID_FILE_SIZE, so only a set error code
  // marks a failure.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
  if (high != 0) return false;  // the setup program's files stay far below 4 GB
  size_ = low;
  // Mapping a zero-length file fails, so an empty file succeeds here with no view: data() stays
  // null and size() is 0.
  if (size_ == 0) return true;
  mapping_.reset(CreateFileMappingA(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping_) return false;
  view_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
  return view_ != nullptr;
}

}  // namespace installer
