/*
 * Owns a memory device context and the bitmap selected into it, keeping the object the bitmap
 * displaced so it can be selected back before the bitmap is deleted. Every ReplaceBitmap drops the
 * old bitmap first, so a failed replace leaves the context with no bitmap and a 0 x 0 size.
 * Release drops the bitmap, then the context.
 */
#include "windows/memory_picture.h"

#include <utility>

namespace panecast {

MemoryPicture::MemoryPicture(MemoryPicture&& o) noexcept
    : dc_(std::move(o.dc_)),
      bitmap_(std::move(o.bitmap_)),
      replaced_(std::exchange(o.replaced_, nullptr)),
      width_(std::exchange(o.width_, 0)),
      height_(std::exchange(o.height_, 0)) {}

MemoryPicture& MemoryPicture::operator=(MemoryPicture&& o) noexcept {
  if (this != &o) {
    // Release first, so this picture's own bitmap is deselected and deleted before its handles are
    // overwritten.
    Release();
    dc_ = std::move(o.dc_);
    bitmap_ = std::move(o.bitmap_);
    replaced_ = std::exchange(o.replaced_, nullptr);
    width_ = std::exchange(o.width_, 0);
    height_ = std::exchange(o.height_, 0);
  }
  return *this;
}

bool MemoryPicture::EnsureDc(HDC like) {
  if (!dc_) dc_.reset(CreateCompatibleDC(like));
  return bool(dc_);
}

void MemoryPicture::DropBitmap() {
  // A bitmap still selected into a context cannot be deleted: put the original back first.
  if (dc_ && replaced_) SelectObject(dc_.get(), replaced_);
  replaced_ = nullptr;
  bitmap_.reset();
  width_ = height_ = 0;
}

bool MemoryPicture::ReplaceBitmap(HDC like, int width, int height) {
  DropBitmap();
  if (width <= 0 || height <= 0 || !EnsureDc(like)) return false;
  OwnedBitmap bitmap(CreateCompatibleBitmap(like, width, height));
  if (!bitmap) return false;
  HGDIOBJ replaced = SelectObject(dc_.get(), bitmap.get());
  if (!replaced || replaced == HGDI_ERROR) return false;
  replaced_ = replaced;
  bitmap_ = std::move(bitmap);
  width_ = width;
  height_ = height;
  return true;
}

void MemoryPicture::Release() {
  DropBitmap();
  dc_.reset();
}

}  // namespace panecast
