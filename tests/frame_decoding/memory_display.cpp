/*
 * Implements the in-memory frame display. BeginKeyFrame sets up the composition and display
 * surfaces and returns the composition surface to the caller. Show copies the changed rectangles
 * from composition to display, then paints the cursor box and the masks in marker colours. The
 * remote-control and cursor calls only record what they are given, so tests can read it back
 * through the header's getters.
 */
#include "memory_display.h"

#include "packet/packet_layout.h"

namespace panecast_test {

using panecast::DibImage;
using panecast::FramePoint;
using panecast::PixelPicture;
using panecast::ScreenRect;

PixelPicture* MemoryDisplay::BeginKeyFrame(int width, int height) {
  ++key_frames_;
  // A key frame forgets every cursor shape, so UseCursor fails for any id added before it.
  cursors_.clear();
  // Surfaces of the same size are kept, as the library's display keeps them.
  if (composition_.has_pixels() && display_.has_pixels() && composition_.width() == width &&
      composition_.height() == height)
    return &composition_;
  composition_.Release();
  display_.Release();
  // A side above max_side_, or a failed allocation of either surface, leaves both released and
  // returns null. has_pixels then stays false, and Show does nothing until a later key frame
  // succeeds.
  if (width > max_side_ || height > max_side_ || !composition_.Allocate(width, height) ||
      !display_.Allocate(width, height)) {
    composition_.Release();
    display_.Release();
    return nullptr;
  }
  return &composition_;
}

bool MemoryDisplay::SetRemoteControl(uint8_t state, const uint8_t* id, uint32_t length) {
  // Only states 1 and 4 carry a controller id. Other states keep the previous id but still replace
  // rc_state_.
  if (state == 1 || state == 4) {
    if (length > panecast::kMaxControllerId) return false;
    controller_id_.assign(id, id + length);
  }
  rc_state_ = state;
  return true;
}

bool MemoryDisplay::UseCursor(uint32_t id, FramePoint* hot_spot) {
  // Searches newest first, so an id added twice yields its latest hot spot.
  for (auto it = cursors_.rbegin(); it != cursors_.rend(); ++it)
    if (it->id == id) {
      *hot_spot = it->hot_spot;
      return true;
    }
  return false;
}

bool MemoryDisplay::AddCursor(uint32_t id, FramePoint hot_spot, const DibImage& mask,
                              const DibImage* colour, FramePoint* made_hot_spot) {
  for (const DibImage* image : {&mask, colour}) {
    if (!image) continue;
    const size_t bytes = panecast::DibRowBytes(image->width, image->bits_per_pixel) *
                         size_t(image->height);
    // Reads every byte, DibRowBytes(width, bits) times height. The unsigned sum simply wraps on
    // overflow.
    for (size_t i = 0; i < bytes; ++i) cursor_bytes_sum_ += image->pixels[i];
  }
  cursors_.push_back({id, hot_spot});
  *made_hot_spot = hot_spot;
  return true;
}

void MemoryDisplay::Show(const panecast::FrameUpdate& update) {
  if (!display_.has_pixels()) return;
  if (update.changed)
    for (const ScreenRect& r : *update.changed) display_.Copy(r, composition_, r.left, r.top);
  if (update.draw_cursor)
    display_.Fill({update.cursor_corner.x, update.cursor_corner.y, update.cursor_corner.x + 64,
                   update.cursor_corner.y + 64},
                  kCursorPixel);
  if (update.unshared)
    for (const ScreenRect& r : *update.unshared) display_.Fill(r, kUnsharedPixel);
  if (update.hidden)
    for (const ScreenRect& r : *update.hidden) display_.Fill(r, kHiddenPixel);
  if (update.present) {
    ++present_count_;
    last_presented_.CopyFrom(*update.present);
  }
}

}  // namespace panecast_test
