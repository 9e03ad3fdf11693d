// Turns a tile's (or cursor bitmap's) coded data back into its pixels: a bottom-up DIB,
// rows padded to 4 bytes, exactly as the presenter read them (coding in packet_layout.h).
//
// Codings 1 (XOR-zlib) and 3 (zlib) are one zlib stream inflated in one call into the
// tile's decoded size, which the stream must fill exactly; coding 2 is a baseline JPEG of
// 24-bit rows that were fed as RGB samples, decoded back byte for byte into the same
// layout. The decoder only produces the pixels; TileAppliesByXor tells the caller how to
// put them onto its picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet/growable_buffer.h"

struct libdeflate_decompressor;

namespace panecast {

enum class TileDecodeResult {
  kOk,
  kBadGeometry,    // width, height or depth unusable, or the output is not the decoded size
  kUnknownCoding,  // not 1, 2 or 3
  kCorruptData,    // the stream is damaged, or does not decode to exactly the tile
};

// Bytes of a decoded w x h tile at `bits_per_pixel` (8, 16, 24 or 32); 0 when the tile
// has no pixels, the depth is another or the size does not fit in size_t.
size_t DecodedTileSize(int width, int height, int bits_per_pixel);

// XOR-zlib tiles at 16 bits and more are differences from the reader's picture; every
// other tile (8 bits, JPEG, zlib) replaces the pixels it covers.
inline bool TileAppliesByXor(uint8_t coding, int bits_per_pixel) {
  return coding == 1 && bits_per_pixel >= 16;
}

// Keeps one whole-buffer inflater for all tiles (a tile's decoded size is known before
// its data is read, so no streaming state is needed), and one buffer for the streams it
// inflates: a stream of tiles allocates nothing once the largest has been seen. The
// decoding of one tile never reads past `data + length` and never
// writes past `out + out_size`.
class TileDecoder {
 public:
  TileDecoder() = default;
  ~TileDecoder();
  TileDecoder(const TileDecoder&) = delete;
  TileDecoder& operator=(const TileDecoder&) = delete;

  // `out_size` must be DecodedTileSize(width, height, bits_per_pixel). On failure the
  // contents of `out` are unspecified.
  TileDecodeResult Decode(uint8_t coding, const uint8_t* data, size_t length, int width,
                          int height, int bits_per_pixel, uint8_t* out, size_t out_size);

 private:
  TileDecodeResult Inflate(const uint8_t* data, size_t length, uint8_t* out, size_t out_size);

  libdeflate_decompressor* inflater_ = nullptr;  // made on the first zlib tile
  GrowableBuffer stream_{size_t(1) << 16};       // a zlib stream with room after it
};

}  // namespace panecast
