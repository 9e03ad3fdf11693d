/*
 * Holds 32-bit pixels either in memory allocated here, which owned_ frees, or in a buffer owned
 * elsewhere, with pixels_ and stride_ addressing both alike. Allocate goes through View with its
 * own buffer, and Clip, Fill and Copy cut each block to the picture before row() is reached.
 */
#include "windows/pixel_picture.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace panecast {

bool PixelPicture::Allocate(int width, int height, bool black) {
  Release();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  // With each side at most kMaxSide the size is at most 16384 x 16384 x 4 bytes, 1 GiB, so the
  // product cannot overflow.
  const size_t bytes = size_t(width) * size_t(height) * 4;
  owned_.reset(static_cast<uint8_t*>(black ? std::calloc(bytes, 1) : std::malloc(bytes)));
  if (!owned_) return false;
  View(owned_.get(), width, height, size_t(width) * 4);
  return true;
}

void PixelPicture::View(uint8_t* pixels, int width, int height, size_t stride) {
  // The owned buffer is kept only when it is the one being viewed, as in Allocate; any other
  // pointer, null included, frees it.
  if (pixels != owned_.get()) owned_.reset();
  pixels_ = pixels;
  width_ = pixels ? width : 0;
  height_ = pixels ? height : 0;
  stride_ = pixels ? stride : 0;
}

void PixelPicture::Release() { View(nullptr, 0, 0, 0); }

ScreenRect PixelPicture::Clip(const ScreenRect& r) const {
  ScreenRect c{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, int32_t(width_)),
               std::min(r.bottom, int32_t(height_))};
  return c.empty() ? ScreenRect() : c;
}

void PixelPicture::Fill(const ScreenRect& rect, uint32_t pixel) {
  const ScreenRect c = Clip(rect);
  for (int32_t y = c.top; y < c.bottom; ++y) std::fill(row(y) + c.left, row(y) + c.right, pixel);
}

std::unique_ptr<Picture> PixelPicture::MakeCompanion(int width, int height, bool black) const {
  std::unique_ptr<PixelPicture> made(new (std::nothrow) PixelPicture);
  if (!made || !made->Allocate(width, height, black)) return nullptr;
  return made;
}

void PixelPicture::Copy(const ScreenRect& to, const Picture& from, int from_x, int from_y) {
  const auto* source = dynamic_cast<const PixelPicture*>(&from);
  if (!source || !source->pixels_ || !pixels_) return;
  // Cut the block to both pictures, moving the source corner with the destination's.
  int64_t left = to.left, top = to.top, right = to.right, bottom = to.bottom;
  int64_t sx = from_x, sy = from_y;
  // Example: to.left = -3 and from_x = 5 give cut_left 3, so the block starts at column 0 here and
  // at column 8 in the source.
  const int64_t cut_left = std::max<int64_t>({0, -left, -sx});
  const int64_t cut_top = std::max<int64_t>({0, -top, -sy});
  left += cut_left;
  sx += cut_left;
  top += cut_top;
  sy += cut_top;
  // The block also ends where the source's columns past sx run out.
  right = std::min<int64_t>({right, width_, left + (source->width_ - sx)});
  bottom = std::min<int64_t>({bottom, height_, top + (source->height_ - sy)});
  if (left >= right || top >= bottom) return;
  const size_t bytes = size_t(right - left) * 4;
  // Within one picture an overlapping block must not read rows it has already written.
  const bool upwards = source == this && sy < top;
  for (int64_t i = 0; i < bottom - top; ++i) {
    const int64_t k = upwards ? bottom - top - 1 - i : i;
    std::memmove(row(int(top + k)) + left, source->row(int(sy + k)) + sx, bytes);
  }
}

}  // namespace panecast
