// Puts a decoded tile onto the composition surface: each pixel of the tile's depth (8 bits
// through the key frame's palette, 16 bits 5-5-5, 24 or 32 bits) becomes a 32-bit pixel,
// which replaces the surface's pixel or is XORed onto it. The part of the tile outside
// the surface is left out. A mirror, when given, is a picture of the surface's size that
// gets the same resulting pixels, in the same pass.
#pragma once

#include "attendee/frame_display.h"
#include "windows/pixel_picture.h"

namespace panecast {

void PaintTile(PixelPicture& surface, PixelPicture* mirror, int x, int y, const DibImage& tile,
               bool by_xor);

}  // namespace panecast
