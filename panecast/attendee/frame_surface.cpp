#include "attendee/frame_surface.h"

namespace panecast {

bool FrameSurface::Create(HDC reference, int width, int height) {
  Release();
  OwnedMemoryDc dc(CreateCompatibleDC(reference));
  OwnedBitmap bitmap(CreateCompatibleBitmap(reference, width, height));
  if (!dc || !bitmap) return false;
  HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
  if (!previous || previous == HGDI_ERROR) return false;
  // Key-frame tiles are differences from an all-zero picture, and a compatible bitmap
  // starts with whatever its memory held.
  PatBlt(dc.get(), 0, 0, width, height, BLACKNESS);
  dc_ = std::move(dc);
  bitmap_ = std::move(bitmap);
  previous_bitmap_ = previous;
  return true;
}

void FrameSurface::Release() {
  // The bitmap can only be deleted once it is no longer selected.
  if (dc_ && previous_bitmap_) SelectObject(dc_.get(), previous_bitmap_);
  previous_bitmap_ = nullptr;
  bitmap_.reset();
  dc_.reset();
}

}  // namespace panecast
