// The presenter's screen objects for one key-frame period: the screen device context,
// the reference image (the picture every attendee holds) and the one-row image that
// change detection copies screen rows into. Both images are DIB sections in the
// screen's own format, bottom-up.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "gdi_handles.h"

namespace panecast {

// The screen's own pixel format: a header and, where the format has them, colour masks
// or a colour table.
struct ScreenFormat {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

class ScreenImages {
 public:
  ScreenImages() = default;
  ~ScreenImages() { Release(); }
  ScreenImages(const ScreenImages&) = delete;
  ScreenImages& operator=(const ScreenImages&) = delete;

  // Releases the previous objects and creates them afresh for the current screen, the
  // reference image all black. False when the screen or an image cannot be had.
  bool SetUp();
  void Release();

  HDC screen() const { return screen_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int bits_per_pixel() const { return format_.header.biBitCount; }

  HDC reference_dc() const { return reference_dc_.get(); }
  HBITMAP reference_bitmap() const { return reference_.get(); }
  const uint8_t* reference_bits() const { return reference_bits_; }
  size_t stride() const { return stride_; }

  // Copies row y of the screen from x = left to right - 1 into the row image.
  bool LoadSegment(int y, int left, int right);
  // The first x in [from, right) of the loaded row y whose pixel differs from the
  // reference image at the screen's own depth (any byte of it), or -1.
  int NextDifference(int y, int from, int right) const;

 private:
  HDC screen_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  ScreenFormat format_ = {};
  size_t stride_ = 0;
  OwnedMemoryDc reference_dc_;
  OwnedBitmap reference_;
  HGDIOBJ reference_old_ = nullptr;
  uint8_t* reference_bits_ = nullptr;
  OwnedMemoryDc row_dc_;
  OwnedBitmap row_;
  HGDIOBJ row_old_ = nullptr;
  uint8_t* row_bits_ = nullptr;
};

}  // namespace panecast
