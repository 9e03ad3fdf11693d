// One frame-sized off-screen picture: a memory device context with a bitmap compatible
// with the display window selected into it. The attendee keeps two of them.
#pragma once

#include <windows.h>

#include "gdi_handles.h"

namespace panecast {

class FrameSurface {
 public:
  FrameSurface() = default;
  ~FrameSurface() { Release(); }
  FrameSurface(const FrameSurface&) = delete;
  FrameSurface& operator=(const FrameSurface&) = delete;

  // Replaces the picture with an all-black one of width x height, compatible with
  // `reference`. False (and no picture) when the system cannot provide it.
  bool Create(HDC reference, int width, int height);
  void Release();

  // Null while there is no picture.
  HDC dc() const { return dc_.get(); }

 private:
  OwnedMemoryDc dc_;
  OwnedBitmap bitmap_;
  HGDIOBJ previous_bitmap_ = nullptr;
};

}  // namespace panecast
