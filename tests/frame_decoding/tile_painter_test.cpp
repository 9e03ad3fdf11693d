// Putting decoded tiles onto the composition surface, in both builds: the 32-bit one
// ships, and chooses its row painting by what the processor has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "attendee/tile_painter.h"
#include "packet/packet_layout.h"
#include "windows/pixel_picture.h"

namespace panecast {
namespace {

// Tiles of every depth on a small surface, half outside it: what lands inside is each
// pixel widened to 32 bits, copied or XORed on; nothing outside is touched.
TEST(TilePainterTest, EveryDepthCopiesOrXorsItsPixelsWithinTheSurface) {
  uint32_t palette[256] = {};
  palette[7] = 0x00A0B0C0;
  palette[9] = 0x00010203;
  struct Case {
    int depth;
    std::vector<uint8_t> row;  // one tile row of two pixels, padded to 4 bytes
    uint32_t pixels[2];        // what each becomes
  };
  const Case cases[] = {
      {8, {7, 9, 0, 0}, {0x00A0B0C0, 0x00010203}},
      {16, {0x00, 0x7C, 0x10, 0x42}, {0x00FF0000, 0x00848484}},
      {24, {0x11, 0x22, 0x33, 0xFF, 0xEE, 0xDD, 0, 0}, {0x00332211, 0x00DDEEFF}},
      {32, {0x11, 0x22, 0x33, 0x99, 0xFF, 0xEE, 0xDD, 0x77}, {0x00332211, 0x00DDEEFF}},
  };
  const uint32_t kUnder = 0x00123456;
  for (const Case& c : cases) {
    for (bool by_xor : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.depth << (by_xor ? " xor" : " copy"));
      PixelPicture surface;
      ASSERT_TRUE(surface.Allocate(4, 3));
      surface.Fill({0, 0, 4, 3}, kUnder);
      // Two pixels wide, three rows high, at (3, 1): one column and one row stick out.
      std::vector<uint8_t> dib;
      for (int row = 0; row < 3; ++row) dib.insert(dib.end(), c.row.begin(), c.row.end());
      PaintTile(surface, nullptr, 3, 1, DibImage{dib.data(), 2, 3, c.depth, palette}, by_xor);
      const bool xors = by_xor && c.depth >= 16;
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
          const uint32_t expected =
              x == 3 && y >= 1 ? (xors ? kUnder ^ c.pixels[0] : c.pixels[0]) : kUnder;
          EXPECT_EQ(surface.row(y)[x], expected) << x << "," << y;
        }
    }
  }
}

// A tile painted on a surface of random pixels, and a mirror of its own, checked against a
// plain pixel-by-pixel reading of the bitmap: every pixel where the tile lands is itself,
// copied or XORed on, in the surface and, when painted with one, the mirror; every other
// pixel of both is as it was.
struct PaintCase {
  int depth;
  bool by_xor;
  bool mirrored;
  int width, height, x, y;       // the tile and where it goes
  int surface_width, surface_height;
  int mirror_shift;              // pixels the mirror's memory starts past an aligned block
  int zero_percent;              // bitmap bytes that are zero, to make runs of no change
};

uint32_t PixelOf(const std::vector<uint8_t>& dib, const PaintCase& c, const uint32_t* palette,
                 int row, int column) {
  const uint8_t* p = dib.data() + DibRowBytes(c.width, c.depth) * size_t(row);
  switch (c.depth) {
    case 8: return palette[p[column]];
    case 16: {
      const uint32_t v = uint32_t(p[2 * column]) | uint32_t(p[2 * column + 1]) << 8;
      const auto widen = [](uint32_t c) { return (c << 3) | (c >> 2); };
      return widen(v & 31) | widen(v >> 5 & 31) << 8 | widen(v >> 10 & 31) << 16;
    }
    case 24: return uint32_t(p[3 * column]) | uint32_t(p[3 * column + 1]) << 8 |
                    uint32_t(p[3 * column + 2]) << 16;
    default: return uint32_t(p[4 * column]) | uint32_t(p[4 * column + 1]) << 8 |
                    uint32_t(p[4 * column + 2]) << 16;
  }
}

void CheckPaint(const PaintCase& c, uint32_t seed) {
  SCOPED_TRACE(testing::Message() << c.depth << " bits " << c.width << "x" << c.height << " at "
                                  << c.x << "," << c.y << (c.by_xor ? " xor" : " copy")
                                  << (c.mirrored ? " mirrored" : "") << " shift "
                                  << c.mirror_shift);
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  uint32_t palette[256];
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010307u & 0x00FFFFFFu;
  std::vector<uint8_t> dib(DibRowBytes(c.width, c.depth) * size_t(c.height));
  for (uint8_t& b : dib) b = int(next() % 100) < c.zero_percent ? 0 : uint8_t(next() >> 24);
  const int w = c.surface_width, h = c.surface_height;
  PixelPicture surface;
  ASSERT_TRUE(surface.Allocate(w, h));
  // The mirror is a view into memory of its own, placed as the case asks.
  std::vector<uint32_t> mirror_memory(size_t(w) * size_t(h) + 8);
  uint32_t* mirror_pixels = mirror_memory.data();
  while (reinterpret_cast<uintptr_t>(mirror_pixels) % 16 != 0) ++mirror_pixels;
  PixelPicture mirror;
  mirror.View(reinterpret_cast<uint8_t*>(mirror_pixels + c.mirror_shift), w, h, size_t(w) * 4);
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx) {
      surface.row(sy)[sx] = next() & 0x00FFFFFFu;
      mirror.row(sy)[sx] = next() & 0x00FFFFFFu;
    }
  std::vector<uint32_t> expected, expected_mirror;
  for (int sy = 0; sy < h; ++sy)
    for (int sx = 0; sx < w; ++sx) {
      uint32_t v = surface.row(sy)[sx], m = mirror.row(sy)[sx];
      if (sx >= c.x && sx < c.x + c.width && sy >= c.y && sy < c.y + c.height) {
        const uint32_t p = PixelOf(dib, c, palette, c.height - 1 - (sy - c.y), sx - c.x);
        v = c.by_xor && c.depth >= 16 ? v ^ p : p;
        if (c.mirrored) m = v;
      }
      expected.push_back(v);
      expected_mirror.push_back(m);
    }
  PaintTile(surface, c.mirrored ? &mirror : nullptr, c.x, c.y,
            DibImage{dib.data(), c.width, c.height, c.depth, palette}, c.by_xor);
  std::vector<uint32_t> painted, painted_mirror;
  for (int sy = 0; sy < h; ++sy) {
    painted.insert(painted.end(), surface.row(sy), surface.row(sy) + w);
    painted_mirror.insert(painted_mirror.end(), mirror.row(sy), mirror.row(sy) + w);
  }
  for (const auto& [got, wanted] : {std::pair(&painted, &expected),
                                     std::pair(&painted_mirror, &expected_mirror)}) {
    const size_t at = size_t(std::mismatch(got->begin(), got->end(), wanted->begin()).first -
                             got->begin());
    ASSERT_EQ(at, got->size()) << (got == &painted ? "surface" : "mirror") << " pixel "
                               << at % size_t(w) << "," << at / size_t(w);
  }
}

// Random tiles of every depth, width and place: whatever run of pixels a row is cut to,
// and however many of its pixels are unchanged differences, each one lands as itself.
TEST(TilePainterTest, RandomTilesLandPixelByPixel) {
  uint32_t seed = 99;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const int depths[] = {8, 16, 24, 32};
  for (int round = 0; round < 800; ++round) {
    PaintCase c;
    c.depth = depths[round % 4];
    c.by_xor = round / 4 % 2 == 1;
    c.mirrored = round / 8 % 2 == 1;
    c.zero_percent = round / 16 % 2 == 1 ? 97 : 0;
    c.width = 1 + int(next() >> 26);
    c.height = 1 + int(next() >> 30);
    c.x = int(next() >> 26) - 8;
    c.y = int(next() >> 30) - 1;
    c.surface_width = 61;
    c.surface_height = 5;
    c.mirror_shift = 0;
    CheckPaint(c, next());
    if (HasFatalFailure()) return;
  }
}

// Tiles big enough to replace their pixels around the cache, at every start within a
// 16-byte block and with the mirror on the same blocks or not: they land as any other.
TEST(TilePainterTest, LargeReplacingTilesLandPixelByPixelAtAnyAlignment) {
  for (int depth : {8, 16, 24, 32})
    for (int x : {0, 1, 2, 3})
      for (int mirror_shift : {0, 1}) {
        CheckPaint({depth, false, true, 257 + x, 260, x, 1, 263, 262, mirror_shift, 0},
                   uint32_t(depth * 8 + x * 2 + mirror_shift));
        if (HasFatalFailure()) return;
      }
  // Differences and tiles without a mirror are not streamed; each kind once at that size.
  CheckPaint({16, true, true, 257, 260, 3, 1, 263, 262, 1, 50}, 7);
  CheckPaint({24, false, false, 257, 260, 2, 1, 263, 262, 0, 0}, 8);
}

}  // namespace
}  // namespace panecast
