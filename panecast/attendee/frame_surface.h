// One frame-sized off-screen picture: a 32-bit top-down DIB section in its own memory
// device context, so that GDI draws on it and copies from it while the decoder writes
// its pixels directly. The attendee keeps two of them.
#pragma once

#include <windows.h>

#include "gdi_handles.h"
#include "windows/pixel_picture.h"

namespace panecast {

class FrameSurface {
 public:
  FrameSurface() = default;
  ~FrameSurface() { Release(); }
  FrameSurface(const FrameSurface&) = delete;
  FrameSurface& operator=(const FrameSurface&) = delete;

  // Replaces the picture with an all-black one of width x height, its context compatible
  // with `reference`. False (and no picture) when the system cannot provide it.
  bool Create(HDC reference, int width, int height);
  void Release();

  // Null while there is no picture.
  HDC dc() const { return dc_.get(); }
  PixelPicture* pixels() { return dc_ ? &pixels_ : nullptr; }

 private:
  OwnedMemoryDc dc_;
  OwnedBitmap bitmap_;
  HGDIOBJ previous_bitmap_ = nullptr;
  PixelPicture pixels_;
};

}  // namespace panecast
