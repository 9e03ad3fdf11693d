// Synthetic tile pixels for the coding tests: bottom-up DIB rows padded to 4 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "packet/tile_decoder.h"

namespace panecast {

// Pseudo-random bytes: nearly incompressible, so zlib's output can exceed its input.
inline std::vector<uint8_t> NoisePixels(int width, int height, int bits_per_pixel,
                                        uint32_t seed = 1) {
  std::vector<uint8_t> p(DecodedTileSize(width, height, bits_per_pixel));
  for (auto& b : p) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t(seed >> 24);
  }
  return p;
}

// A light page with dark strokes of varying length, like a window of text.
inline std::vector<uint8_t> TextPixels(int width, int height, int bits_per_pixel) {
  std::vector<uint8_t> p(DecodedTileSize(width, height, bits_per_pixel), 0xEE);
  size_t row_bytes = p.size() / size_t(height);
  for (int y = 0; y < height; ++y)
    for (size_t x = 0; x < row_bytes; ++x)
      if ((y % 14) < 9 && ((x * 7 + size_t(y) * 3) % 23) < 5) p[size_t(y) * row_bytes + x] = 0x10;
  return p;
}

}  // namespace panecast
