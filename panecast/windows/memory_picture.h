// A picture held in a memory device context: the context, its bitmap, and the object the
// bitmap replaced there, which is put back before the bitmap is deleted.
#pragma once

#include <windows.h>

#include "gdi_handles.h"

namespace panecast {

class MemoryPicture {
 public:
  MemoryPicture() = default;
  ~MemoryPicture() { Release(); }
  MemoryPicture(MemoryPicture&& o) noexcept;
  MemoryPicture& operator=(MemoryPicture&& o) noexcept;
  MemoryPicture(const MemoryPicture&) = delete;
  MemoryPicture& operator=(const MemoryPicture&) = delete;

  // Creates the memory device context, compatible with `like`, if there is none yet.
  bool EnsureDc(HDC like);
  // Replaces the bitmap by a new one of w x h compatible with `like` (its content is
  // undefined). Creates the device context first if needed. On failure the picture has
  // no bitmap.
  bool ReplaceBitmap(HDC like, int width, int height);
  // Deletes the bitmap, keeping the device context.
  void DropBitmap();
  void Release();

  HDC dc() const { return dc_.get(); }
  bool has_bitmap() const { return bool(bitmap_); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  OwnedMemoryDc dc_;
  OwnedBitmap bitmap_;
  HGDIOBJ replaced_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace panecast
