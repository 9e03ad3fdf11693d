// The tile coder and decoder together: sizes, format bytes, lossless round trips at every
// depth, JPEG's row and byte order, and tiles carried through a share packet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

#include "packet/packet_reader.h"
#include "packet/packet_writer.h"
#include "packet/tile_decoder.h"
#include "presenter/tile_encoder.h"
#include "test_pictures.h"

namespace panecast {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes EncodeTile(TileEncoder& enc, TileCoding coding, const Bytes& pixels, int w, int h,
                 int bpp) {
  size_t bound = TileEncoder::CodedBound(coding, w, h, bpp);
  Bytes out(bound);
  size_t n = enc.Encode(coding, pixels.data(), w, h, bpp, out.data(), out.size());
  out.resize(n);
  return out;
}

TEST(TileSizes, RowsArePaddedToFourBytes) {
  struct Case { int w, h, bpp; size_t row, raw; };
  const Case cases[] = {
      {10, 3, 24, 32, 96}, {10, 3, 16, 20, 60}, {10, 3, 8, 12, 36}, {10, 3, 32, 40, 120},
      {1, 1, 8, 4, 4},     {1, 1, 24, 4, 4},    {3, 2, 24, 12, 24},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DibRowBytes(c.w, c.bpp), c.row) << c.w << "x" << c.h << "@" << c.bpp;
    EXPECT_EQ(DecodedTileSize(c.w, c.h, c.bpp), c.raw) << c.w << "x" << c.h << "@" << c.bpp;
  }
  EXPECT_EQ(DecodedTileSize(0, 3, 24), 0u);
  EXPECT_EQ(DecodedTileSize(10, 0, 24), 0u);
  EXPECT_EQ(DecodedTileSize(10, 3, 15), 0u);
  // The largest header a packet can state must not wrap a 32-bit size.
  uint64_t huge = uint64_t(65535) * 4 * 65535;
  EXPECT_EQ(DecodedTileSize(65535, 65535, 32), huge <= SIZE_MAX ? size_t(huge) : 0u);
}

TEST(TileFormat, BytesForEveryDepthAndMode) {
  struct Case { int depth; uint32_t mode; uint8_t tile, cursor; };
  const Case cases[] = {
      {8, kModeXorZlib, 0x19, 0x23},  {16, kModeXorZlib, 0x21, 0x23},
      {24, kModeXorZlib, 0x29, 0x2B}, {32, kModeXorZlib, 0x31, 0x33},
      {24, kModeJpeg, 0x2A, 0x2A},    {8, kModeZlib, 0x1B, 0x23},
      {32, kModeZlib, 0x33, 0x33},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TileFormatFor(c.depth, c.mode), c.tile) << c.depth << " mode " << c.mode;
    EXPECT_EQ(CursorFormatFor(c.depth, c.mode), c.cursor) << c.depth << " mode " << c.mode;
  }
}

TEST(TileFormat, OnlyDeepXorTilesApplyByXor) {
  EXPECT_FALSE(TileAppliesByXor(kCodingXorZlib, 8));  // 8-bit tiles carry plain pixels
  EXPECT_TRUE(TileAppliesByXor(kCodingXorZlib, 16));
  EXPECT_TRUE(TileAppliesByXor(kCodingXorZlib, 24));
  EXPECT_TRUE(TileAppliesByXor(kCodingXorZlib, 32));
  EXPECT_FALSE(TileAppliesByXor(kCodingZlib, 24));
  EXPECT_FALSE(TileAppliesByXor(kCodingJpeg, 24));
}

// Codings 1 and 3 are lossless at every depth, and the stream is exactly what zlib's own
// one-call compress2 at level 6 makes, so any zlib reader accepts it.
TEST(TileZlib, RoundTripsAtEveryDepthAndMatchesCompress2) {
  TileEncoder enc;
  TileDecoder dec;
  const int sizes[][2] = {{10, 3}, {1, 1}, {33, 17}, {640, 48}};
  for (int bpp : {8, 16, 24, 32}) {
    for (TileCoding coding : {kCodingXorZlib, kCodingZlib}) {
      for (const auto& s : sizes) {
        for (bool noisy : {false, true}) {
          SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1] << "@" << bpp << " coding "
                                          << int(coding) << (noisy ? " noise" : " text"));
          Bytes raw = noisy ? NoisePixels(s[0], s[1], bpp) : TextPixels(s[0], s[1], bpp);
          Bytes coded = EncodeTile(enc, coding, raw, s[0], s[1], bpp);
          ASSERT_FALSE(coded.empty());

          Bytes reference(compressBound(uLong(raw.size())));
          uLongf ref_len = uLongf(reference.size());
          ASSERT_EQ(compress2(reference.data(), &ref_len, raw.data(), uLong(raw.size()), 6),
                    Z_OK);
          reference.resize(ref_len);
          EXPECT_EQ(coded, reference);

          Bytes decoded(raw.size(), 0xA5);
          ASSERT_EQ(dec.Decode(coding, coded.data(), coded.size(), s[0], s[1], bpp,
                               decoded.data(), decoded.size()),
                    TileDecodeResult::kOk);
          EXPECT_EQ(decoded, raw);
        }
      }
    }
  }
}

TEST(TileZlib, UnchangedTileCodesToAFewBytesOfZeros) {
  TileEncoder enc;
  TileDecoder dec;
  Bytes zero(DecodedTileSize(1024, 48, 32), 0);
  Bytes coded = EncodeTile(enc, kCodingXorZlib, zero, 1024, 48, 32);
  EXPECT_LT(coded.size(), 300u) << "196608 zero bytes";
  Bytes decoded(zero.size(), 0xFF);
  ASSERT_EQ(dec.Decode(kCodingXorZlib, coded.data(), coded.size(), 1024, 48, 32,
                       decoded.data(), decoded.size()),
            TileDecodeResult::kOk);
  EXPECT_EQ(decoded, zero);
}

// A smooth 24-bit picture whose rows differ from bottom to top and whose channels differ.
Bytes GradientPixels(int w, int h) {
  Bytes p(DecodedTileSize(w, h, 24), 0);
  size_t row = DibRowBytes(w, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[size_t(y) * row + size_t(x) * 3];
      px[0] = uint8_t(40 + 3 * x);   // blue
      px[1] = uint8_t(200 - 2 * y);  // green
      px[2] = uint8_t(90 + x + y);   // red
    }
  return p;
}

TEST(TileJpeg, RoundTripStaysCloseToTheOriginal) {
  TileEncoder enc;
  TileDecoder dec;
  for (const auto& s : {std::pair<int, int>{50, 30}, {10, 3}, {1, 1}, {64, 64}}) {
    SCOPED_TRACE(testing::Message() << s.first << "x" << s.second);
    Bytes raw = GradientPixels(s.first, s.second);
    Bytes coded = EncodeTile(enc, kCodingJpeg, raw, s.first, s.second, 24);
    ASSERT_FALSE(coded.empty());
    EXPECT_EQ(coded[0], 0xFF);
    EXPECT_EQ(coded[1], 0xD8);  // SOI
    Bytes decoded(raw.size(), 0);
    ASSERT_EQ(dec.Decode(kCodingJpeg, coded.data(), coded.size(), s.first, s.second, 24,
                         decoded.data(), decoded.size()),
              TileDecodeResult::kOk);
    size_t row = DibRowBytes(s.first, 24);
    long total = 0, worst = 0;
    for (int y = 0; y < s.second; ++y)
      for (size_t i = 0; i < size_t(s.first) * 3; ++i) {
        long d = std::labs(long(decoded[size_t(y) * row + i]) - long(raw[size_t(y) * row + i]));
        total += d;
        worst = d > worst ? d : worst;
      }
    // Quality 50 on a smooth picture: small average error, no wild pixel.
    EXPECT_LT(double(total) / double(s.first * s.second * 3), 4.0);
    EXPECT_LT(worst, 40);
  }
}

// Independent reading with plain libjpeg: the stream's first scan line is the DIB's
// first row in memory (the picture's bottom row), and its first sample is the blue byte.
TEST(TileJpeg, StreamHoldsBottomUpRowsBlueFirst) {
  const int w = 32, h = 32;
  Bytes raw(DecodedTileSize(w, h, 24), 0);
  size_t row = DibRowBytes(w, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &raw[size_t(y) * row + size_t(x) * 3];
      if (y < h / 2) px[0] = 255;  // rows stored first (bottom of the picture): blue
      else px[2] = 255;            // top of the picture: red
    }
  TileEncoder enc;
  Bytes coded = EncodeTile(enc, kCodingJpeg, raw, w, h, 24);
  ASSERT_FALSE(coded.empty());

  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, coded.data(), (unsigned long)coded.size());
  ASSERT_EQ(jpeg_read_header(&cinfo, TRUE), JPEG_HEADER_OK);
  EXPECT_EQ(cinfo.image_width, JDIMENSION(w));
  EXPECT_EQ(cinfo.image_height, JDIMENSION(h));
  EXPECT_EQ(cinfo.num_components, 3);
  EXPECT_FALSE(cinfo.progressive_mode);
  jpeg_start_decompress(&cinfo);
  Bytes line(size_t(w) * 3);
  JSAMPROW p = line.data();
  jpeg_read_scanlines(&cinfo, &p, 1);  // first line of the stream
  EXPECT_GT(line[0], 200);            // the blue byte came first
  EXPECT_LT(line[2], 60);
  while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, &p, 1);
  EXPECT_LT(line[0], 60);  // last line of the stream: the red top row
  EXPECT_GT(line[2], 200);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
}

// Tiles coded straight into the packet's room come out of the reader intact.
TEST(TilePacket, TilesCodedIntoThePacketDecodeBack) {
  struct Case { int bpp; TileCoding coding; uint16_t w, h; };
  const Case cases[] = {
      {16, kCodingXorZlib, 10, 3}, {8, kCodingXorZlib, 17, 5}, {24, kCodingJpeg, 40, 24},
      {32, kCodingZlib, 300, 48},
  };
  GrowableBuffer buffer;
  PacketWriter writer(buffer);
  TileEncoder enc;
  writer.Begin(7, 0, nullptr);
  writer.BeginTiles();
  std::vector<Bytes> originals;
  for (const Case& c : cases) {
    originals.push_back(c.coding == kCodingJpeg ? GradientPixels(c.w, c.h)
                                                : NoisePixels(c.w, c.h, c.bpp, c.w));
    TileHeader header{1, FormatByte(c.bpp, c.coding), 0, 0, c.w, c.h, 0};
    ASSERT_TRUE(enc.AppendTile(writer, header, originals.back().data()));
  }
  // A tile that cannot be coded (JPEG is 24-bit only) leaves the packet as it was.
  Bytes deep = NoisePixels(8, 8, 32);
  TileHeader refused{1, FormatByte(32, kCodingJpeg), 0, 0, 8, 8, 0};
  EXPECT_FALSE(enc.AppendTile(writer, refused, deep.data()));
  ASSERT_TRUE(writer.Finish());

  PacketView view;
  ASSERT_TRUE(ParsePacket(writer.data(), writer.size(), &view));
  TileReader reader(view.section(kSectionTiles));
  ASSERT_TRUE(reader.ok());
  ASSERT_EQ(reader.count(), std::size(cases));
  TileDecoder dec;
  for (size_t i = 0; i < std::size(cases); ++i) {
    TileHeader h;
    const uint8_t* data = nullptr;
    ASSERT_TRUE(reader.Next(&h, &data));
    int bpp = DepthFromCode(FormatDepthCode(h.format));
    Bytes decoded(DecodedTileSize(h.width, h.height, bpp));
    ASSERT_EQ(dec.Decode(FormatCoding(h.format), data, h.data_length, h.width, h.height, bpp,
                         decoded.data(), decoded.size()),
              TileDecodeResult::kOk)
        << "tile " << i;
    if (cases[i].coding != kCodingJpeg) {
      EXPECT_EQ(decoded, originals[i]) << "tile " << i;
    }
  }
}

}  // namespace
}  // namespace panecast
