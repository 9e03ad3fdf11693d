// Once the coder and decoder have handled their largest tile, a stream of tiles of any
// size up to it allocates nothing. Counted through the sanitizer allocator's hooks, which
// see every malloc, zlib's and libdeflate's included.
#include <gtest/gtest.h>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "packet/packet_writer.h"
#include "packet/tile_decoder.h"
#include "presenter/parallel_tile_coder.h"
#include "presenter/screen_bands.h"
#include "presenter/tile_encoder.h"
#include "test_pictures.h"

namespace panecast {
namespace {

std::atomic<long> allocations{0};
void CountMalloc(const volatile void*, size_t) { ++allocations; }
void IgnoreFree(const volatile void*) {}

TEST(TileSteadyState, StreamOfZlibTilesAllocatesNothing) {
  const int kMaxW = 640, kMaxH = 48, kBpp = 32;
  std::vector<uint8_t> pixels = NoisePixels(kMaxW, kMaxH, kBpp);
  std::vector<uint8_t> coded(TileEncoder::CodedBound(kCodingXorZlib, kMaxW, kMaxH, kBpp));
  std::vector<uint8_t> decoded(DecodedTileSize(kMaxW, kMaxH, kBpp));
  TileEncoder enc;
  TileDecoder dec;
  auto round_trip = [&](int w, int h) {
    size_t n = enc.Encode(kCodingXorZlib, pixels.data(), w, h, kBpp, coded.data(), coded.size());
    return n && dec.Decode(kCodingXorZlib, coded.data(), n, w, h, kBpp, decoded.data(),
                           DecodedTileSize(w, h, kBpp)) == TileDecodeResult::kOk;
  };
  ASSERT_TRUE(round_trip(kMaxW, kMaxH));  // warms up both streams

  ASSERT_TRUE(__sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree));
  allocations = 0;
  int good = 0;
  for (int i = 0; i < 200; ++i) good += round_trip(1 + (i * 37) % kMaxW, 1 + (i * 11) % kMaxH);
  long counted = allocations;
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_EQ(good, 200);
  EXPECT_EQ(counted, 0);

  // The hooks do see zlib and libdeflate: a fresh coder allocates its stream on first
  // use, and a fresh decoder its inflater.
  __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
  allocations = 0;
  size_t n;
  {
    TileEncoder fresh;
    n = fresh.Encode(kCodingZlib, pixels.data(), 8, 8, kBpp, coded.data(), coded.size());
  }
  counted = allocations;
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_GT(counted, 0);
  ASSERT_GT(n, 0u);

  __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
  allocations = 0;
  TileDecodeResult decoded_fresh;
  {
    TileDecoder fresh;
    decoded_fresh = fresh.Decode(kCodingZlib, coded.data(), n, 8, 8, kBpp, decoded.data(),
                                 DecodedTileSize(8, 8, kBpp));
  }
  counted = allocations;
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_EQ(decoded_fresh, TileDecodeResult::kOk);
  EXPECT_GT(counted, 0);
}

// Worker threads keep their streams and slots: once each slot has held its largest tile,
// frames of tiles up to that size allocate nothing, whichever worker takes which tile.
TEST(TileSteadyState, FramesCodedByWorkersAllocateNothing) {
  const int kW = 640, kH = 400, kBpp = 32;
  std::vector<uint8_t> screen = NoisePixels(kW, kH, kBpp);
  const ScreenBands bands(kH);
  const size_t row_bytes = DibRowBytes(kW, kBpp);
  GrowableBuffer packet;
  PacketWriter writer(packet);
  ParallelTileCoder coder(2);
  ASSERT_EQ(coder.workers(), 2);
  // A key frame's bands, or narrower tiles of the same bands.
  auto code_frame = [&](int width) {
    writer.Begin(1, 0, nullptr);
    writer.BeginTiles();
    for (int b = 0; b < bands.count(); ++b) {
      const int h = bands[b].bottom - bands[b].top;
      TileHeader header{uint8_t(b), FormatByte(kBpp, kCodingXorZlib), 0,
                        uint16_t(bands[b].top), uint16_t(width), uint16_t(h), 0};
      uint8_t* room = coder.BeginTile(writer, header);
      if (!room) return false;
      std::memcpy(room, screen.data() + size_t(kH - bands[b].bottom) * row_bytes,
                  DecodedTileSize(width, h, kBpp));
      if (!coder.EndTile(writer)) return false;
    }
    return coder.Finish(writer) && writer.Finish();
  };
  ASSERT_TRUE(code_frame(kW));

  ASSERT_TRUE(__sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree));
  allocations = 0;
  int good = 0;
  for (int i = 0; i < 20; ++i) good += code_frame(i % 2 ? kW : 1 + i * 31);
  long counted = allocations;
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_EQ(good, 20);
  EXPECT_EQ(counted, 0);
}

}  // namespace
}  // namespace panecast
