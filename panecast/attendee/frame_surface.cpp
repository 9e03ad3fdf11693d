#include "attendee/frame_surface.h"

namespace panecast {

bool FrameSurface::Create(HDC reference, int width, int height) {
  Release();
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 is the frame's top row
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OwnedMemoryDc dc(CreateCompatibleDC(reference));
  // A new DIB section is all zero: black.
  OwnedBitmap bitmap(CreateDIBSection(reference, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!dc || !bitmap || !bits) return false;
  HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
  if (!previous || previous == HGDI_ERROR) return false;
  dc_ = std::move(dc);
  bitmap_ = std::move(bitmap);
  previous_bitmap_ = previous;
  pixels_.View(static_cast<uint8_t*>(bits), width, height, size_t(width) * 4);
  return true;
}

void FrameSurface::Release() {
  pixels_.Release();
  // The bitmap can only be deleted once it is no longer selected.
  if (dc_ && previous_bitmap_) SelectObject(dc_.get(), previous_bitmap_);
  previous_bitmap_ = nullptr;
  bitmap_.reset();
  dc_.reset();
}

}  // namespace panecast
