/*
 * Turns a cursor's mask and optional colour bitmaps into AND and XOR planes. Make paints the mask
 * at full size and rounds each pixel to black or white for the planes, or paints the colour bitmap
 * as the XOR plane; Draw combines the planes with the surface pixel by pixel.
 */
#include "attendee/cursor_shape.h"

#include <algorithm>

#include "attendee/tile_painter.h"

namespace panecast {

namespace {

constexpr uint32_t kWhite = 0x00FFFFFFu;

// Nearer white than black, by the distance of the colours.
bool NearerWhite(uint32_t pixel) {
  // Squared distances over the three low bytes: 0x00808080 gives 3·128² to black and 3·127² to
  // white, so it counts as white.
  int to_black = 0, to_white = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int c = int((pixel >> shift) & 0xFF);
    to_black += c * c;
    to_white += (255 - c) * (255 - c);
  }
  return to_white < to_black;
}

// `from`'s rows [top, top + plane.height()) as black and white pixels.
void TakeMonochrome(const PixelPicture& from, int top, PixelPicture& plane) {
  for (int y = 0; y < plane.height(); ++y) {
    const uint32_t* in = from.row(top + y);
    uint32_t* out = plane.row(y);
    for (int x = 0; x < plane.width(); ++x) out[x] = NearerWhite(in[x]) ? kWhite : 0;
  }
}

}  // namespace

bool CursorShape::Make(const DibImage& mask, const DibImage* colour) {
  // Releasing first means a failed Make leaves no shape behind.
  and_plane_.Release();
  xor_plane_.Release();
  if (!mask.pixels || mask.width <= 0 || mask.height <= 0) return false;
  const int width = mask.width;
  int height = mask.height;
  if (colour) {
    if (!colour->pixels || colour->width != width || colour->height != height) return false;
  } else {
    if (height % 2) return false;
    height /= 2;
  }
  PixelPicture whole;
  // whole has the mask's full height: a 32×64 mask with no colour bitmap gives 32×32 planes, the
  // XOR plane from rows 32 to 63.
  if (!whole.Allocate(mask.width, mask.height) || !and_plane_.Allocate(width, height) ||
      !xor_plane_.Allocate(width, height)) {
    and_plane_.Release();
    xor_plane_.Release();
    return false;
  }
  PaintTile(whole, nullptr, 0, 0, mask, false);
  TakeMonochrome(whole, 0, and_plane_);
  if (colour)
    PaintTile(xor_plane_, nullptr, 0, 0, *colour, false);
  else
    TakeMonochrome(whole, height, xor_plane_);
  return true;
}

void CursorShape::Draw(PixelPicture& surface, int x, int y) const {
  const ScreenRect area = surface.Clip({x, y, x + width(), y + height()});
  for (int sy = area.top; sy < area.bottom; ++sy) {
    uint32_t* out = surface.row(sy);
    // Plane rows and columns are offset by (x, y), so clipping picks the matching part of the
    // cursor.
    const uint32_t* keep = and_plane_.row(sy - y);
    const uint32_t* flip = xor_plane_.row(sy - y);
    for (int sx = area.left; sx < area.right; ++sx)
      out[sx] = (out[sx] & keep[sx - x]) ^ flip[sx - x];
  }
}

}  // namespace panecast
