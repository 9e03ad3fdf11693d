// Once the coder and decoder have handled their largest tile, a stream of tiles of any
// size up to it allocates nothing. Counted through the sanitizer allocator's hooks, which
// see every malloc, zlib's and libdeflate's included.
#include <gtest/gtest.h>

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <vector>

#include "packet/tile_decoder.h"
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

}  // namespace
}  // namespace panecast
