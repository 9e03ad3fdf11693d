// Bad input to the coder and decoder ends in a clear failure: no crash, no write past
// the room given, no read past the data, no process exit from libjpeg.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "packet/tile_decoder.h"
#include "presenter/tile_encoder.h"
#include "test_pictures.h"

namespace panecast {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kCanary = 0xC5;
constexpr size_t kGuard = 64;

// The coder gets `room` bytes at the front of a larger buffer: the rest must stay intact.
size_t EncodeIntoRoom(TileEncoder& enc, TileCoding coding, const Bytes& raw, int w, int h,
                      int bpp, size_t room, bool* guard_intact) {
  Bytes out(room + kGuard, kCanary);
  size_t n = enc.Encode(coding, raw.data(), w, h, bpp, out.data(), room);
  *guard_intact = true;
  for (size_t i = room; i < out.size(); ++i) *guard_intact &= out[i] == kCanary;
  return n;
}

TEST(TileEncodeFailure, RoomTooSmallFailsWithoutOverrun) {
  TileEncoder enc;
  Bytes noise = NoisePixels(64, 16, 24);
  bool intact = false;
  EXPECT_EQ(EncodeIntoRoom(enc, kCodingZlib, noise, 64, 16, 24, 100, &intact), 0u);
  EXPECT_TRUE(intact);
  EXPECT_EQ(EncodeIntoRoom(enc, kCodingJpeg, noise, 64, 16, 24, 100, &intact), 0u);
  EXPECT_TRUE(intact);
  // The coder is usable again after a failed tile.
  size_t bound = TileEncoder::CodedBound(kCodingZlib, 64, 16, 24);
  EXPECT_GT(EncodeIntoRoom(enc, kCodingZlib, noise, 64, 16, 24, bound, &intact), 0u);
  EXPECT_GT(EncodeIntoRoom(enc, kCodingJpeg, noise, 64, 16, 24,
                           TileEncoder::CodedBound(kCodingJpeg, 64, 16, 24), &intact),
            0u);
}

// Noise does not compress: zlib's stream is longer than the tile and a JPEG of a tiny
// tile is longer than its 4 bytes of pixels. The bound still holds them.
TEST(TileEncodeFailure, BoundHoldsStreamsLongerThanTheirTile) {
  TileEncoder enc;
  Bytes noise = NoisePixels(300, 40, 32);
  size_t bound = TileEncoder::CodedBound(kCodingZlib, 300, 40, 32);
  bool intact = false;
  size_t n = EncodeIntoRoom(enc, kCodingZlib, noise, 300, 40, 32, bound, &intact);
  EXPECT_GT(n, noise.size());
  EXPECT_TRUE(intact);
  Bytes dot = NoisePixels(1, 1, 24);
  n = EncodeIntoRoom(enc, kCodingJpeg, dot, 1, 1, 24,
                     TileEncoder::CodedBound(kCodingJpeg, 1, 1, 24), &intact);
  EXPECT_GT(n, dot.size());
  EXPECT_TRUE(intact);
}

TEST(TileEncodeFailure, UncodableImagesAreRefused) {
  TileEncoder enc;
  Bytes px = NoisePixels(8, 8, 32);
  Bytes out(4096);
  struct Case { TileCoding coding; int w, h, bpp; };
  const Case cases[] = {
      {kCodingJpeg, 8, 8, 32}, {kCodingJpeg, 8, 8, 16}, {kCodingJpeg, 8, 8, 8},
      {kCodingZlib, 8, 8, 12}, {kCodingZlib, 0, 8, 32}, {TileCoding(5), 8, 8, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "coding " << int(c.coding) << " " << c.w << "x" << c.h
                                    << "@" << c.bpp);
    EXPECT_EQ(TileEncoder::CodedBound(c.coding, c.w, c.h, c.bpp), 0u);
    EXPECT_EQ(enc.Encode(c.coding, px.data(), c.w, c.h, c.bpp, out.data(), out.size()), 0u);
  }
}

struct Streams {
  Bytes zlib;       // 40 x 10 at 24 bits
  Bytes jpeg;       // 40 x 10 at 24 bits
  Bytes zero_last;  // 40 x 10 at 24 bits, a zlib stream whose last byte is zero
};

Streams MakeStreams() {
  TileEncoder enc;
  Bytes raw = TextPixels(40, 10, 24);
  Streams s;
  for (auto [coding, out] : {std::pair{kCodingZlib, &s.zlib}, {kCodingJpeg, &s.jpeg}}) {
    out->resize(TileEncoder::CodedBound(coding, 40, 10, 24));
    out->resize(enc.Encode(coding, raw.data(), 40, 10, 24, out->data(), out->size()));
  }
  // The last byte is the checksum's lowest: one picture in 256 or so has it zero.
  for (uint32_t seed = 1; seed < 10000 && (s.zero_last.empty() || s.zero_last.back()); ++seed) {
    Bytes noise = NoisePixels(40, 10, 24, seed);
    s.zero_last.resize(TileEncoder::CodedBound(kCodingZlib, 40, 10, 24));
    s.zero_last.resize(enc.Encode(kCodingZlib, noise.data(), 40, 10, 24, s.zero_last.data(),
                                  s.zero_last.size()));
  }
  return s;
}

TEST(TileDecodeFailure, DamagedOrMismatchedDataIsRefused) {
  const Streams s = MakeStreams();
  ASSERT_GT(s.zlib.size(), 20u);
  ASSERT_GT(s.jpeg.size(), 300u);
  ASSERT_FALSE(s.zero_last.empty());
  ASSERT_EQ(s.zero_last.back(), 0);
  auto with = [](Bytes b, size_t at, uint8_t v) { b[at] = v; return b; };
  auto first = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
  auto plus = [](Bytes b) { b.push_back(0); return b; };
  // The JPEG's scan data starts after its tables; damage there only warns in libjpeg.
  size_t scan = s.jpeg.size() - 40;
  Bytes garbage(200);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37);

  struct Case {
    const char* what;
    uint8_t coding;
    Bytes data;
    int w, h, bpp;
    TileDecodeResult want;
  };
  const Case cases[] = {
      {"zlib, bad header", kCodingZlib, with(s.zlib, 0, 0x00), 40, 10, 24,
       TileDecodeResult::kCorruptData},
      {"zlib, bad checksum", kCodingZlib, with(s.zlib, s.zlib.size() - 1, s.zlib.back() ^ 1),
       40, 10, 24, TileDecodeResult::kCorruptData},
      {"zlib, truncated", kCodingXorZlib, first(s.zlib, s.zlib.size() / 2), 40, 10, 24,
       TileDecodeResult::kCorruptData},
      {"zlib, trailing bytes", kCodingZlib, plus(s.zlib), 40, 10, 24,
       TileDecodeResult::kCorruptData},
      // The inflater reads the stream with zeros after it: they must not complete it.
      {"zlib, its last byte (a zero) missing", kCodingZlib,
       first(s.zero_last, s.zero_last.size() - 1), 40, 10, 24, TileDecodeResult::kCorruptData},
      {"zlib, whole, its last byte a zero", kCodingZlib, s.zero_last, 40, 10, 24,
       TileDecodeResult::kOk},
      {"zlib, more pixels than the tile", kCodingZlib, s.zlib, 40, 9, 24,
       TileDecodeResult::kCorruptData},
      {"zlib, fewer pixels than the tile", kCodingZlib, s.zlib, 40, 11, 24,
       TileDecodeResult::kCorruptData},
      {"zlib, no data", kCodingZlib, Bytes(), 40, 10, 24, TileDecodeResult::kCorruptData},
      {"zlib, garbage", kCodingXorZlib, garbage, 40, 10, 24, TileDecodeResult::kCorruptData},
      {"jpeg, truncated", kCodingJpeg, first(s.jpeg, s.jpeg.size() / 2), 40, 10, 24,
       TileDecodeResult::kCorruptData},
      {"jpeg, headers only", kCodingJpeg, first(s.jpeg, 150), 40, 10, 24,
       TileDecodeResult::kCorruptData},
      {"jpeg, damaged scan", kCodingJpeg, with(with(s.jpeg, scan, 0xFF), scan + 1, 0xD9), 40,
       10, 24, TileDecodeResult::kCorruptData},
      {"jpeg, bad marker", kCodingJpeg, with(s.jpeg, 1, 0x00), 40, 10, 24,
       TileDecodeResult::kCorruptData},
      {"jpeg, garbage", kCodingJpeg, garbage, 40, 10, 24, TileDecodeResult::kCorruptData},
      {"jpeg, image wider than the tile", kCodingJpeg, s.jpeg, 20, 10, 24,
       TileDecodeResult::kCorruptData},
      {"jpeg, image narrower than the tile", kCodingJpeg, s.jpeg, 80, 10, 24,
       TileDecodeResult::kCorruptData},
      {"jpeg, not 24-bit", kCodingJpeg, s.jpeg, 40, 10, 32, TileDecodeResult::kBadGeometry},
      {"coding 0", 0, s.zlib, 40, 10, 24, TileDecodeResult::kUnknownCoding},
      {"coding 4", 4, s.zlib, 40, 10, 24, TileDecodeResult::kUnknownCoding},
      {"coding 7", 7, s.zlib, 40, 10, 24, TileDecodeResult::kUnknownCoding},
      {"depth 12", kCodingZlib, s.zlib, 40, 10, 12, TileDecodeResult::kBadGeometry},
      {"width 0", kCodingZlib, s.zlib, 0, 10, 24, TileDecodeResult::kBadGeometry},
  };
  TileDecoder dec;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t size = DecodedTileSize(c.w, c.h, c.bpp);
    // Exactly sized output: the sanitizer reports any write past it.
    Bytes out(size ? size : 1);
    EXPECT_EQ(dec.Decode(c.coding, c.data.empty() ? nullptr : c.data.data(), c.data.size(),
                         c.w, c.h, c.bpp, out.data(), size),
              c.want);
  }
  // After all that, the decoder still decodes good tiles.
  Bytes out(DecodedTileSize(40, 10, 24));
  EXPECT_EQ(dec.Decode(kCodingZlib, s.zlib.data(), s.zlib.size(), 40, 10, 24, out.data(),
                       out.size()),
            TileDecodeResult::kOk);
  EXPECT_EQ(out, TextPixels(40, 10, 24));
  EXPECT_EQ(dec.Decode(kCodingJpeg, s.jpeg.data(), s.jpeg.size(), 40, 10, 24, out.data(),
                       out.size()),
            TileDecodeResult::kOk);
}

TEST(TileDecodeFailure, OutputOfAnotherSizeIsRefused) {
  const Streams s = MakeStreams();
  TileDecoder dec;
  size_t size = DecodedTileSize(40, 10, 24);
  Bytes out(size + 1);
  EXPECT_EQ(dec.Decode(kCodingZlib, s.zlib.data(), s.zlib.size(), 40, 10, 24, out.data(),
                       size + 1),
            TileDecodeResult::kBadGeometry);
  EXPECT_EQ(dec.Decode(kCodingZlib, s.zlib.data(), s.zlib.size(), 40, 10, 24, out.data(),
                       size - 1),
            TileDecodeResult::kBadGeometry);
  EXPECT_EQ(dec.Decode(kCodingZlib, s.zlib.data(), s.zlib.size(), 40, 10, 24, nullptr, size),
            TileDecodeResult::kBadGeometry);
}

}  // namespace
}  // namespace panecast
