#include "attendee/tile_painter.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "packet/packet_layout.h"

namespace panecast {

namespace {

// Each 5-bit channel goes to the top of its byte with its top bits repeated below, so
// that 0x1F is full intensity. Every bit of the result copies one bit of the 5-5-5 pixel,
// so the widening is linear over XOR: a difference widened and XORed on gives the same
// pixel as the widened new value. Written with shifts and masks only, so that the
// compiler can work on several pixels at once.
constexpr uint32_t Widen555(uint32_t v) {
  const uint32_t top = ((v & 0x7C00u) << 9) | ((v & 0x03E0u) << 6) | ((v & 0x001Fu) << 3);
  return top | ((top >> 5) & 0x00070707u);
}

// DIB pixels are little-endian, like the hosts the library runs on: loaded whole, they
// let the compiler work on several at once, which byte-by-byte loads do not.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are loaded in host order");
template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// Each source reads pixel i of a row that starts at the first pixel to paint.
struct Pixel32 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t*) {
    return Load<uint32_t>(row + 4 * i) & 0x00FFFFFFu;
  }
};
struct Pixel24 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t*) {
    return uint32_t(row[3 * i]) | (uint32_t(row[3 * i + 1]) << 8) |
           (uint32_t(row[3 * i + 2]) << 16);
  }
};
#if defined(__SSE2__)
struct Pixel16 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t*) {
    return Widen555(Load<uint16_t>(row + 2 * i));
  }
};
#else
// Without vector registers the shifts and masks go one pixel at a time. Being linear, the
// widening is the OR of its two bytes' widenings, looked up in tables of 384 words.
struct WideningTables {
  uint32_t low[256];
  uint32_t high[128];
};
constexpr WideningTables MakeWideningTables() {
  WideningTables t = {};
  for (uint32_t b = 0; b < 256; ++b) t.low[b] = Widen555(b);
  for (uint32_t b = 0; b < 128; ++b) t.high[b] = Widen555(b << 8);
  return t;
}
constexpr WideningTables kWidening = MakeWideningTables();
struct Pixel16 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t*) {
    return kWidening.low[row[2 * i]] | kWidening.high[row[2 * i + 1] & 0x7F];
  }
};
#endif
struct Pixel8 {
  static uint32_t At(const uint8_t* row, size_t i, const uint32_t* palette) {
    return palette[row[i]] & 0x00FFFFFFu;
  }
};

// Where a row's pixels go: the surface, and the mirror too when there is one. The
// pixel is stored in both while it is at hand, rather than copied over again later.
template <bool kMirror>
struct RowTarget {
  uint32_t* __restrict dst;
  uint32_t* __restrict mirror;
  template <bool kXor>
  void Put(size_t i, uint32_t v) const {
    const uint32_t result = kXor ? dst[i] ^ v : v;
    dst[i] = result;
    if (kMirror) mirror[i] = result;
  }
  // Pixels i and i + 1, the first in the low half: one word loaded and stored, not two.
  template <bool kXor>
  void PutPair(size_t i, uint64_t v) const {
    const uint64_t result = kXor ? Load<uint64_t>(reinterpret_cast<const uint8_t*>(dst + i)) ^ v
                                 : v;
    std::memcpy(dst + i, &result, sizeof(result));
    if (kMirror) std::memcpy(mirror + i, &result, sizeof(result));
  }
};

// One row, kept simple enough for the compiler to do several pixels per step.
template <typename Source, bool kXor, bool kMirror>
void PaintRow(RowTarget<kMirror> to, const uint8_t* __restrict src, size_t count,
              const uint32_t* palette) {
  for (size_t i = 0; i < count; ++i) to.template Put<kXor>(i, Source::At(src, i, palette));
}

// The two 24-bit pixels at the start of 8 loaded bytes, as a pair.
inline uint64_t Pair24(uint64_t bytes) {
  return (bytes & 0xFFFFFFu) | ((bytes << 8) & 0x00FFFFFF00000000u);
}

// 24-bit rows four pixels at a time: each 8-byte load holds two, and they are XORed and
// stored as one word. Far fewer loads and stores than a pixel at a time.
template <bool kXor, bool kMirror>
void PaintRow24(RowTarget<kMirror> to, const uint8_t* __restrict src, size_t count) {
  size_t i = 0;
  // The second load reaches two bytes past the four pixels, into the one after them.
  for (; i + 5 <= count; i += 4, src += 12) {
    to.template PutPair<kXor>(i, Pair24(Load<uint64_t>(src)));
    to.template PutPair<kXor>(i + 2, Pair24(Load<uint64_t>(src + 6)));
  }
  PaintRow<Pixel24, kXor, kMirror>({to.dst + i, kMirror ? to.mirror + i : nullptr}, src,
                                   count - i, nullptr);
}

template <typename Source, bool kXor, bool kMirror>
void PaintRows(PixelPicture& surface, PixelPicture* mirror, const ScreenRect& area, int x, int y,
               const DibImage& tile) {
  const size_t row_bytes = DibRowBytes(tile.width, tile.bits_per_pixel);
  const size_t first = size_t(area.left - x) * size_t(tile.bits_per_pixel) / 8;
  const size_t count = size_t(area.right - area.left);
  for (int32_t sy = area.top; sy < area.bottom; ++sy) {
    // Bottom-up rows: the tile's top row is its last.
    const uint8_t* src = tile.pixels + size_t(tile.height - 1 - (sy - y)) * row_bytes + first;
    const RowTarget<kMirror> to = {surface.row(sy) + area.left,
                                   kMirror ? mirror->row(sy) + area.left : nullptr};
    if constexpr (std::is_same_v<Source, Pixel24>)
      PaintRow24<kXor, kMirror>(to, src, count);
    else
      PaintRow<Source, kXor, kMirror>(to, src, count, tile.palette);
  }
}

template <typename Source, bool kXor>
void PaintRows(PixelPicture& surface, PixelPicture* mirror, const ScreenRect& area, int x, int y,
               const DibImage& tile) {
  if (mirror)
    PaintRows<Source, kXor, true>(surface, mirror, area, x, y, tile);
  else
    PaintRows<Source, kXor, false>(surface, nullptr, area, x, y, tile);
}

template <typename Source>
void Paint(PixelPicture& surface, PixelPicture* mirror, const ScreenRect& area, int x, int y,
           const DibImage& tile, bool by_xor) {
  if (by_xor)
    PaintRows<Source, true>(surface, mirror, area, x, y, tile);
  else
    PaintRows<Source, false>(surface, mirror, area, x, y, tile);
}

}  // namespace

void PaintTile(PixelPicture& surface, PixelPicture* mirror, int x, int y, const DibImage& tile,
               bool by_xor) {
  const ScreenRect area = surface.Clip({x, y, x + tile.width, y + tile.height});
  if (area.empty() || !tile.pixels) return;
  switch (tile.bits_per_pixel) {
    case 32: Paint<Pixel32>(surface, mirror, area, x, y, tile, by_xor); break;
    case 24: Paint<Pixel24>(surface, mirror, area, x, y, tile, by_xor); break;
    case 16: Paint<Pixel16>(surface, mirror, area, x, y, tile, by_xor); break;
    case 8:
      // Palette indices are never differences.
      if (tile.palette) Paint<Pixel8>(surface, mirror, area, x, y, tile, false);
      break;
  }
}

}  // namespace panecast
