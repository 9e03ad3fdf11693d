/*
 * Keeps the composition and display surfaces in memory and paints the cursor and masks itself.
 * BeginKeyFrame sizes both surfaces, the decoder paints tiles, then Show applies a FrameUpdate in
 * a fixed order: copy changed areas, draw the cursor, fill the unshared areas, hatch the hidden
 * ones. Each painted or presented area widens one bounding rectangle, which TakeShown hands out
 * and clears. A caller then reads those pixels with ReadRgba.
 */
#include "attendee/pixel_display.h"

#include <algorithm>
#include <new>
#include <utility>

namespace panecast {

namespace {

// The system's diagonal cross-hatch, one byte a row of an 8 x 8 cell, the leftmost pixel
// in the top bit.
constexpr uint8_t kDiagonalCross[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};

}  // namespace

PixelPicture* PixelDisplay::BeginKeyFrame(int width, int height) {
  cursors_.clear();
  remote_cursor_ = nullptr;
  // Surfaces of the same size are kept: the decoder sets every pixel of a key frame.
  if (composition_.has_pixels() && display_.has_pixels() && composition_.width() == width &&
      composition_.height() == height)
    return &composition_;
  shown_ = ScreenRect();
  // If either allocation fails, both are released, so Show and DisplayPixels see no frame rather
  // than a half-made one.
  if (!composition_.Allocate(width, height) || !display_.Allocate(width, height)) {
    composition_.Release();
    display_.Release();
    return nullptr;
  }
  // A new size shows whole: the picture's place changes size with it.
  MarkShown({0, 0, width, height});
  return &composition_;
}

bool PixelDisplay::UseCursor(uint32_t id, FramePoint* hot_spot) {
  remote_cursor_ = nullptr;
  // Searching from the back finds the newest shape when an id was filed twice.
  for (auto it = cursors_.rbegin(); it != cursors_.rend(); ++it)
    if (it->id == id) {
      remote_cursor_ = it->shape.get();
      *hot_spot = it->hot_spot;
      return true;
    }
  return false;
}

bool PixelDisplay::AddCursor(uint32_t id, FramePoint hot_spot, const DibImage& mask,
                             const DibImage* colour, FramePoint* made_hot_spot) {
  // Cleared first because erasing the oldest entry below can destroy the shape it points at.
  remote_cursor_ = nullptr;
  std::unique_ptr<CursorShape> shape(new (std::nothrow) CursorShape);
  if (!shape || !shape->Make(mask, colour)) return false;
  // At 64 entries the oldest goes, so the 65th add leaves 63 before the push. Reserving the full
  // 64 once means later pushes cannot throw.
  if (cursors_.size() >= kMaxCursorShapes) cursors_.erase(cursors_.begin());
  if (cursors_.size() == cursors_.capacity()) {
    try {
      cursors_.reserve(kMaxCursorShapes);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  cursors_.push_back(Cursor{id, hot_spot, std::move(shape)});
  remote_cursor_ = cursors_.back().shape.get();
  *made_hot_spot = hot_spot;
  return true;
}

void PixelDisplay::Show(const FrameUpdate& update) {
  if (!display_.has_pixels()) return;
  if (update.changed)
    for (const ScreenRect& r : *update.changed) display_.Copy(r, composition_, r.left, r.top);
  if (update.draw_cursor && remote_cursor_)
    remote_cursor_->Draw(display_, update.cursor_corner.x, update.cursor_corner.y);
  // The masks go on screen at once, as the library paints them straight onto its window.
  if (update.unshared)
    for (const ScreenRect& r : *update.unshared) {
      display_.Fill(r, kUnsharedPixel);
      MarkShown(r);
    }
  if (update.hidden)
    for (const ScreenRect& r : *update.hidden) {
      Hatch(r);
      MarkShown(r);
    }
  if (update.present)
    for (const ScreenRect& r : *update.present) MarkShown(r);
}

void PixelDisplay::Hatch(const ScreenRect& rect) {
  const ScreenRect c = display_.Clip(rect);
  for (int y = c.top; y < c.bottom; ++y) {
    // Rows and columns are frame coordinates, so cells align to the frame's corner. For example, y
    // = 9 uses 0x42, so x = 1 tests 0x40 (hatch) and x = 0 tests 0x80 (gap).
    const uint8_t bits = kDiagonalCross[y & 7];
    uint32_t* row = display_.row(y);
    for (int x = c.left; x < c.right; ++x)
      row[x] = (bits & (0x80 >> (x & 7))) ? kHatchPixel : kHatchGapPixel;
  }
}

void PixelDisplay::MarkShown(const ScreenRect& rect) {
  const ScreenRect c = display_.Clip(rect);
  if (c.empty()) return;
  if (shown_.empty()) {
    shown_ = c;
    return;
  }
  // A union by bounds: {0,0,10,10} plus {20,5,30,8} gives {0,0,30,10}, the gap between included.
  shown_ = {std::min(shown_.left, c.left), std::min(shown_.top, c.top),
            std::max(shown_.right, c.right), std::max(shown_.bottom, c.bottom)};
}

ScreenRect PixelDisplay::TakeShown() { return std::exchange(shown_, ScreenRect()); }

void PixelDisplay::ReadRgba(const ScreenRect& area, uint8_t* out, size_t stride) const {
  const ScreenRect c = display_.Clip(area);
  for (int y = c.top; y < c.bottom; ++y) {
    const uint32_t* in = display_.row(y);
    // `out` is laid out like the whole frame, so each clipped pixel goes to its own frame
    // position.
    uint8_t* to = out + size_t(y) * stride + size_t(c.left) * 4;
    for (int x = c.left; x < c.right; ++x, to += 4) {
      const uint32_t p = in[x];
      // Blue sits in the low byte, so kUnsharedPixel 0x003A6EA5 becomes A5, 6E, 3A, FF.
      to[0] = uint8_t(p >> 16);
      to[1] = uint8_t(p >> 8);
      to[2] = uint8_t(p);
      to[3] = 0xFF;
    }
  }
}

}  // namespace panecast
