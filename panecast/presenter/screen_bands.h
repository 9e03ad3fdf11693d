// The bands a frame's tiles are cut into, top to bottom: 16 bands of height / 16 rows,
// and a 17th with the rows left over when the height is no multiple of 16. A packet's
// tiles go out band by band, its pieces carry one band each, and the attendee paints
// the bands a packet completes.
#pragma once

#include <algorithm>

namespace panecast {

struct BandRows {
  int top, bottom;  // rows [top, bottom)
};

class ScreenBands {
 public:
  static constexpr int kFullBands = 16;

  explicit ScreenBands(int screen_height)
      : height_(std::max(0, screen_height)), band_height_(std::max(1, height_ / kFullBands)) {}

  int count() const {
    const int whole = (height_ + band_height_ - 1) / band_height_;
    return std::min(whole, kFullBands + 1);
  }
  BandRows operator[](int b) const {
    const int top = b * band_height_;
    const bool last = b + 1 == count();
    return {top, last ? height_ : top + band_height_};
  }

 private:
  int height_;
  int band_height_;
};

}  // namespace panecast
