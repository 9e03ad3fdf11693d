#include "attendee/tile_painter.h"

#include <cstddef>

#include "packet/byte_io.h"
#include "packet/packet_layout.h"

namespace panecast {

namespace {

// A 5-bit channel widened to 8 bits with its top bits repeated below, so that 0x1F is
// full intensity. The widening is linear over XOR, so a difference widened and XORed on
// gives the same pixel as the widened new value.
inline uint32_t Widen5(uint32_t c) { return (c << 3) | (c >> 2); }

struct Pixel32 {
  static uint32_t At(const uint8_t* row, int i, const uint32_t*) {
    return LoadU32(row + 4 * size_t(i)) & 0x00FFFFFFu;
  }
};
struct Pixel24 {
  static uint32_t At(const uint8_t* row, int i, const uint32_t*) {
    const uint8_t* p = row + 3 * size_t(i);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  }
};
struct Pixel16 {
  static uint32_t At(const uint8_t* row, int i, const uint32_t*) {
    const uint32_t v = LoadU16(row + 2 * size_t(i));
    return Widen5(v & 31) | (Widen5((v >> 5) & 31) << 8) | (Widen5((v >> 10) & 31) << 16);
  }
};
struct Pixel8 {
  static uint32_t At(const uint8_t* row, int i, const uint32_t* palette) {
    return palette[row[i]] & 0x00FFFFFFu;
  }
};

template <typename Source, bool kXor>
void PaintRows(PixelPicture& surface, const ScreenRect& area, int x, int y, const DibImage& tile) {
  const size_t row_bytes = DibRowBytes(tile.width, tile.bits_per_pixel);
  const int first = area.left - x, count = area.right - area.left;
  for (int32_t sy = area.top; sy < area.bottom; ++sy) {
    // Bottom-up rows: the tile's top row is its last.
    const uint8_t* src = tile.pixels + size_t(tile.height - 1 - (sy - y)) * row_bytes;
    uint32_t* dst = surface.row(sy) + area.left;
    for (int i = 0; i < count; ++i) {
      const uint32_t v = Source::At(src, first + i, tile.palette);
      dst[i] = kXor ? dst[i] ^ v : v;
    }
  }
}

template <typename Source>
void Paint(PixelPicture& surface, const ScreenRect& area, int x, int y, const DibImage& tile,
           bool by_xor) {
  if (by_xor)
    PaintRows<Source, true>(surface, area, x, y, tile);
  else
    PaintRows<Source, false>(surface, area, x, y, tile);
}

}  // namespace

void PaintTile(PixelPicture& surface, int x, int y, const DibImage& tile, bool by_xor) {
  const ScreenRect area = surface.Clip({x, y, x + tile.width, y + tile.height});
  if (area.empty() || !tile.pixels) return;
  switch (tile.bits_per_pixel) {
    case 32: Paint<Pixel32>(surface, area, x, y, tile, by_xor); break;
    case 24: Paint<Pixel24>(surface, area, x, y, tile, by_xor); break;
    case 16: Paint<Pixel16>(surface, area, x, y, tile, by_xor); break;
    case 8:
      // Palette indices are never differences.
      if (tile.palette) Paint<Pixel8>(surface, area, x, y, tile, false);
      break;
  }
}

}  // namespace panecast
