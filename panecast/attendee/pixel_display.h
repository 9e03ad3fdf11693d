// The frame display of an attendee without a window system (the web attendee): both
// surfaces in memory, and on the display surface what the library's display draws with
// GDI: the remote cursor (cursor_shape.h), the plain 0xA56E3A fill outside every shared
// window and the green diagonal cross-hatch on white over shared windows hidden by
// others, its 8 x 8 cells aligned to the frame's corner. What goes on screen is kept as
// the rectangle bounding it, for whoever shows the picture to fetch, as RGBA bytes.
//
// It holds the remote-control grant too, so that commands follow the same rules as the
// library's: ControlsPresenter() decides whether the cursor is drawn into the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "attendee/control_grant.h"
#include "attendee/cursor_shape.h"
#include "attendee/frame_display.h"
#include "windows/pixel_picture.h"
#include "windows/screen_region.h"

namespace panecast {

class PixelDisplay : public FrameDisplay {
 public:
  // The pixels of the masks, as the surfaces hold them (blue in the low byte).
  static constexpr uint32_t kUnsharedPixel = 0x003A6EA5u;
  static constexpr uint32_t kHatchPixel = 0x0000FF00u;
  static constexpr uint32_t kHatchGapPixel = 0x00FFFFFFu;
  // Cursor shapes kept between key frames: far more than a presenter shows in that time,
  // few enough that a stream of new identifiers cannot exhaust memory. The oldest goes
  // first.
  static constexpr size_t kMaxCursorShapes = 64;

  PixelPicture* BeginKeyFrame(int width, int height) override;
  PixelPicture* DisplayPixels() override { return display_.has_pixels() ? &display_ : nullptr; }
  bool SetRemoteControl(uint8_t state, const uint8_t* id, uint32_t length) override {
    return grant_.Set(state, id, length);
  }
  bool ControlsPresenter() const override { return grant_.Controls(); }
  bool DrawAllOnce() const override { return draw_all_once_; }
  bool UseCursor(uint32_t id, FramePoint* hot_spot) override;
  bool AddCursor(uint32_t id, FramePoint hot_spot, const DibImage& mask, const DibImage* colour,
                 FramePoint* made_hot_spot) override;
  void Show(const FrameUpdate& update) override;

  ControlGrant& grant() { return grant_; }
  const ControlGrant& grant() const { return grant_; }
  void set_draw_all_once(bool on) { draw_all_once_ = on; }

  int width() const { return display_.width(); }
  int height() const { return display_.height(); }
  const PixelPicture& display() const { return display_; }
  // What went on screen since the last call (the whole frame after a key frame), and
  // forgets it; empty when nothing did.
  ScreenRect TakeShown();
  // The display surface's pixels in `area` as red, green, blue and 255, rows of
  // `stride` bytes from `out`, which holds the frame's rows at the same places.
  void ReadRgba(const ScreenRect& area, uint8_t* out, size_t stride) const;

 private:
  void Hatch(const ScreenRect& rect);
  void MarkShown(const ScreenRect& rect);

  PixelPicture composition_, display_;
  ControlGrant grant_;
  bool draw_all_once_ = false;
  struct Cursor {
    uint32_t id;
    FramePoint hot_spot;
    std::unique_ptr<CursorShape> shape;
  };
  std::vector<Cursor> cursors_;  // oldest first: lookups run from the back
  const CursorShape* remote_cursor_ = nullptr;
  ScreenRect shown_;
};

}  // namespace panecast
