// A frame display in memory, for running the attendee's decoder natively: tests,
// fuzzers and benchmarks. It holds the composition and display surfaces as 32-bit pixels,
// copies each update between them as the library's display does with GDI, marks the
// cursor box and the masks, and keeps what it was asked to show.
#pragma once

#include <cstdint>
#include <vector>

#include "attendee/frame_display.h"
#include "windows/pixel_picture.h"
#include "windows/screen_region.h"

namespace panecast_test {

class MemoryDisplay : public panecast::FrameDisplay {
 public:
  // What marks the cursor box, the plain mask and the hatched mask on the display surface:
  // colours no scene pixel has.
  static constexpr uint32_t kCursorPixel = 0x00FE01FEu;
  static constexpr uint32_t kUnsharedPixel = 0x003A6EA5u;  // the library's COLORREF 0xA56E3A
  static constexpr uint32_t kHiddenPixel = 0x0001FE01u;

  // Frames larger than `max_side` on either side get no surfaces, as when the system
  // cannot provide them.
  explicit MemoryDisplay(int max_side = panecast::PixelPicture::kMaxSide)
      : max_side_(max_side) {}

  panecast::PixelPicture* BeginKeyFrame(int width, int height) override;
  panecast::PixelPicture* DisplayPixels() override {
    return display_.has_pixels() ? &display_ : nullptr;
  }
  bool SetRemoteControl(uint8_t state, const uint8_t* id, uint32_t length) override;
  bool ControlsPresenter() const override { return controls_presenter_; }
  bool DrawAllOnce() const override { return draw_all_once_; }
  bool UseCursor(uint32_t id, panecast::FramePoint* hot_spot) override;
  bool AddCursor(uint32_t id, panecast::FramePoint hot_spot, const panecast::DibImage& mask,
                 const panecast::DibImage* colour, panecast::FramePoint* made_hot_spot) override;
  void Show(const panecast::FrameUpdate& update) override;

  void set_controls_presenter(bool on) { controls_presenter_ = on; }
  void set_draw_all_once(bool on) { draw_all_once_ = on; }

  const panecast::PixelPicture& composition() const { return composition_; }
  const panecast::PixelPicture& display() const { return display_; }
  bool has_frame() const { return composition_.has_pixels(); }
  int key_frames() const { return key_frames_; }
  uint8_t remote_state() const { return rc_state_; }
  const std::vector<uint8_t>& controller_id() const { return controller_id_; }
  size_t cursor_shapes() const { return cursors_.size(); }
  // What went on the window: how often, and the last region put there.
  int present_count() const { return present_count_; }
  const panecast::ScreenRegion& last_presented() const { return last_presented_; }
  // Sum of every byte of every cursor bitmap handed over, so that each is read whole.
  uint32_t cursor_bytes_sum() const { return cursor_bytes_sum_; }

 private:
  int max_side_;
  panecast::PixelPicture composition_, display_;
  bool controls_presenter_ = false;
  bool draw_all_once_ = false;
  int key_frames_ = 0;
  uint8_t rc_state_ = 3;
  std::vector<uint8_t> controller_id_;
  struct Cursor {
    uint32_t id;
    panecast::FramePoint hot_spot;
  };
  std::vector<Cursor> cursors_;  // oldest first
  int present_count_ = 0;
  panecast::ScreenRegion last_presented_;
  uint32_t cursor_bytes_sum_ = 0;
};

}  // namespace panecast_test
