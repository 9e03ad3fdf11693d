// Tile data as it arrives in a packet: any coding, depth and size against any bytes.
// The output buffer is exactly the tile's decoded size, so the sanitizer catches any
// write past it; the data is copied to a buffer of its own size for the same on reads.
//
// Input: byte 0 coding (bits 0..2) and depth (bits 3..4: 8, 16, 24, 32), byte 1 width - 1,
// byte 2 height - 1 (kept small so each run stays fast), then the coded data.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "packet/tile_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  static panecast::TileDecoder decoder;  // one decoder for all inputs, as the attendee has
  const int depths[] = {8, 16, 24, 32};
  uint8_t coding = data[0] & 7;
  int depth = depths[(data[0] >> 3) & 3];
  int width = 1 + data[1] % 128;
  int height = 1 + data[2] % 64;
  std::vector<uint8_t> coded(data + 3, data + size);
  std::vector<uint8_t> out(panecast::DecodedTileSize(width, height, depth));
  decoder.Decode(coding, coded.data(), coded.size(), width, height, depth, out.data(),
                 out.size());
  return 0;
}
