// A picture of the screen that the window tracker paints into and keeps copies of: the
// presenter's reference image, the attendee's composition surface, and the cache and
// backup pictures the tracker makes alongside them. Each kind of picture exchanges pixels
// only with pictures of its own kind, which MakeCompanion provides.
#pragma once

#include <memory>

#include "windows/screen_region.h"

namespace panecast {

class Picture {
 public:
  virtual ~Picture() = default;

  // Size of a picture this side made; 0 x 0 for a view of a picture owned elsewhere.
  int width() const { return width_; }
  int height() const { return height_; }

  // A new picture of width x height that can exchange pixels with this one; null when it
  // cannot be had. It is all black when `black`, and otherwise holds whatever its memory
  // held, for a caller that keeps track of what it has written and clears the rest itself.
  virtual std::unique_ptr<Picture> MakeCompanion(int width, int height, bool black) const = 0;
  // Makes the pixels of `rect` black; what lies outside the picture is left out.
  virtual void Clear(const ScreenRect& rect) = 0;
  // Copies the pixels at (from_x, from_y) of `from`, a companion of this picture, to
  // `to` here; what lies outside either picture is left out.
  virtual void Copy(const ScreenRect& to, const Picture& from, int from_x, int from_y) = 0;

 protected:
  int width_ = 0;
  int height_ = 0;
};

}  // namespace panecast
