// The presenter's means of reading tile pixels, set up afresh at every key frame: a
// memory device context compatible with the screen, the tile BITMAPINFO (header and 256
// colour entries) and the pixel buffer. Pixels are read with GetDIBits at the
// transmission depth, so the system converts from the screen's format.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "gdi_handles.h"
#include "packet/growable_buffer.h"
#include "packet/packet_layout.h"

namespace panecast {

// 40-byte header and 256 colour entries: 1064 bytes, room for any depth's table.
struct TileBitmapInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colours[kPaletteEntries];
};
static_assert(sizeof(TileBitmapInfo) == 1064, "tile BITMAPINFO is 1064 bytes");

class TileContext {
 public:
  TileContext() = default;
  TileContext(const TileContext&) = delete;
  TileContext& operator=(const TileContext&) = delete;

  // Replaces the context with one compatible with `screen` and learns the colour table
  // that 8-bit tiles of this key-frame period index. False when GDI refuses.
  bool SetUp(HDC screen, int transmission_depth);

  // Memory DC the capture selects tile bitmaps into; null before SetUp.
  HDC dc() const { return dc_.get(); }

  // The colour table learnt at SetUp as blue, green, red triples, for the palette
  // section of a key frame at depth 8 (zero at other depths).
  const uint8_t* palette_bgr() const { return palette_bgr_; }

  // Reads all rows of a w x h bitmap at `bits_per_pixel` into the pixel buffer as a
  // bottom-up DIB with rows padded to 4 bytes. Returns the pixels, valid until the next
  // read, or null when the bitmap cannot be read whole.
  const uint8_t* ReadPixels(HBITMAP bitmap, int width, int height, int bits_per_pixel);
  // The same into `out`, which has room for DecodedTileSize(width, height,
  // bits_per_pixel) bytes; false when the bitmap cannot be read whole.
  bool ReadPixelsInto(HBITMAP bitmap, int width, int height, int bits_per_pixel, uint8_t* out);
  size_t pixel_bytes() const { return pixels_.size(); }

 private:
  void DescribeTile(int width, int height, int bits_per_pixel);

  OwnedMemoryDc dc_;
  TileBitmapInfo info_{};
  uint8_t palette_bgr_[3 * kPaletteEntries] = {};
  GrowableBuffer pixels_{64 * 1024};
};

}  // namespace panecast
