// A presenter's cursor made from the bitmaps the cursor section carries, and drawn as the
// system draws a cursor: the AND plane clears the pixels it does not keep, then the XOR
// plane is XORed on.
//
// The mask bitmap becomes one bit a pixel, each pixel to the nearer of black and white:
// a cursor's mask is black and white, which tiles of any depth and coding carry closely
// enough. Without a colour bitmap the mask is twice the cursor's height, its top half the
// AND plane and its bottom half the XOR plane (white inverts); with one, the mask is the
// AND plane and the colour bitmap the XOR plane.
#pragma once

#include <cstdint>

#include "attendee/frame_display.h"
#include "windows/pixel_picture.h"

namespace panecast {

class CursorShape {
 public:
  // False, and no shape, when the bitmaps do not make a cursor (no pixels, a mask without
  // a colour bitmap of odd or zero height, a colour bitmap of another size) or memory
  // runs out.
  bool Make(const DibImage& mask, const DibImage* colour);
  int width() const { return and_plane_.width(); }
  int height() const { return and_plane_.height(); }
  // Draws the cursor with its top-left corner at (x, y); what lies outside `surface` is
  // left out.
  void Draw(PixelPicture& surface, int x, int y) const;

 private:
  // AND plane: 0x00FFFFFF where the surface is kept, 0 where it is cleared.
  PixelPicture and_plane_, xor_plane_;
};

}  // namespace panecast
