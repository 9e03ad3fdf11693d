// Codes the pixels the presenter reads for a tile or a cursor bitmap (a bottom-up DIB,
// rows padded to 4 bytes) into a tile's data; TileDecoder undoes it.
//
// The coder never computes differences: for an XOR-zlib tile the capture has already
// combined new and reference pixels on the screen's side (a raster XOR while updating
// its reference image), so codings 1 and 3 compress the bytes they are given with zlib
// level 6, and coding 2 makes a baseline JPEG of quality 50 from 24-bit rows fed bottom
// row first, blue first, declared as RGB.
#pragma once

#include <cstddef>
#include <cstdint>

#include <zlib.h>

#include "packet/packet_layout.h"
#include "packet/packet_writer.h"

namespace panecast {

// The presenter's compression mode picks the codings written for tiles and cursors.
enum CompressionMode : uint32_t {
  kModeXorZlib = 10,
  kModeJpeg = 11,
  kModeZlib = 12,
};

TileCoding TileCodingFor(uint32_t mode);
TileCoding CursorCodingFor(uint32_t mode);
// Cursor bitmaps are read at 16 bits when tiles go at 8: palette indices would lose them.
int CursorDepthFor(int transmission_depth);
inline uint8_t TileFormatFor(int transmission_depth, uint32_t mode) {
  return FormatByte(transmission_depth, TileCodingFor(mode));
}
inline uint8_t CursorFormatFor(int transmission_depth, uint32_t mode) {
  return FormatByte(CursorDepthFor(transmission_depth), CursorCodingFor(mode));
}

// Keeps one deflate stream for all tiles, so a steady stream of tiles allocates nothing
// once the first has been coded; output is byte for byte what compress2 level 6 gives.
class TileEncoder {
 public:
  TileEncoder() = default;
  ~TileEncoder();
  TileEncoder(const TileEncoder&) = delete;
  TileEncoder& operator=(const TileEncoder&) = delete;

  // Room in which coding this image always completes: compressBound of the raw size for
  // zlib, a generous worst case for JPEG. 0 when the image cannot be coded so.
  static size_t CodedBound(TileCoding coding, int width, int height, int bits_per_pixel);

  // Codes w x h pixels at `bits_per_pixel` into [out, out + capacity); returns the coded
  // length, or 0 when the image cannot be coded (unknown coding or depth, JPEG of other
  // than 24 bits), the room runs out or the coder fails. Never writes past out + capacity.
  size_t Encode(TileCoding coding, const uint8_t* pixels, int width, int height,
                int bits_per_pixel, uint8_t* out, size_t capacity);
  // Encode for a coder on a worker thread: the coder's failure point is asked by the
  // thread that hands the tiles out, in their order, so that a failure requested for the
  // n-th tile hits the n-th tile whichever thread codes it.
  size_t EncodeWithoutFailurePoint(TileCoding coding, const uint8_t* pixels, int width,
                                   int height, int bits_per_pixel, uint8_t* out,
                                   size_t capacity);

  // Makes the deflate stream now rather than at the first zlib tile, so that a coder
  // that may get its first tile late allocates nothing then. False when memory runs out
  // (the first tile tries again).
  bool PrepareDeflate();

  // Appends a tile to the writer's open tile section, coded straight into the packet;
  // depth and coding come from header.format, the size from header.width and height.
  // A tile that cannot be coded is dropped from the packet and false returned.
  bool AppendTile(PacketWriter& writer, const TileHeader& header, const uint8_t* pixels);

 private:
  size_t Deflate(const uint8_t* pixels, size_t raw_size, uint8_t* out, size_t capacity);

  z_stream deflate_{};
  bool deflate_ready_ = false;
};

}  // namespace panecast
