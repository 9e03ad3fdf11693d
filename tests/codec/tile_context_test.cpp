// Reading tile and cursor pixels from real GDI bitmaps at every transmission depth.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "gdi_handles.h"
#include "packet/tile_decoder.h"
#include "presenter/tile_context.h"
#include "presenter/tile_cursor.h"
#include "presenter/tile_encoder.h"

namespace panecast {
namespace {

using Bytes = std::vector<uint8_t>;

class ScreenDc {
 public:
  ScreenDc() : dc_(GetDC(nullptr)) {}
  ~ScreenDc() { ReleaseDC(nullptr, dc_); }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// A 10 x 3 bitmap compatible with the screen: top row red, middle row green, bottom row
// blue, and a white first column. Ten pixels make rows that need padding at 8, 16 and 24.
constexpr int kW = 10, kH = 3;
constexpr COLORREF kRowColour[kH] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
constexpr COLORREF kWhite = RGB(255, 255, 255);

void Paint(HDC dc) {
  for (int y = 0; y < kH; ++y) {
    OwnedBrush brush(CreateSolidBrush(kRowColour[y]));
    RECT r{0, y, kW, y + 1};
    FillRect(dc, &r, brush.get());
  }
  OwnedBrush white(CreateSolidBrush(kWhite));
  RECT column{0, 0, 1, kH};
  FillRect(dc, &column, white.get());
}

COLORREF Expected(int x, int y) { return x == 0 ? kWhite : kRowColour[y]; }

// The colour of pixel (x, y) counted from the top, read from a bottom-up DIB.
COLORREF PixelAt(const uint8_t* dib, int width, int height, int bpp, const uint8_t* palette,
                 int x, int y) {
  const uint8_t* row = dib + DibRowBytes(width, bpp) * size_t(height - 1 - y);
  switch (bpp) {
    case 8: {
      const uint8_t* bgr = palette + 3 * row[x];
      return RGB(bgr[2], bgr[1], bgr[0]);
    }
    case 16: {
      unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
      auto widen = [](unsigned five) { return uint8_t((five << 3) | (five >> 2)); };
      return RGB(widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31));
    }
    default: {
      const uint8_t* p = row + size_t(x) * size_t(bpp / 8);
      return RGB(p[2], p[1], p[0]);
    }
  }
}

class TileContextTest : public testing::TestWithParam<int> {};

TEST_P(TileContextTest, ReadsKnownPixelsBottomUpWithPaddedRows) {
  const int depth = GetParam();
  ScreenDc screen;
  TileContext context;
  ASSERT_TRUE(context.SetUp(screen.get(), depth));
  OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), kW, kH));
  ASSERT_TRUE(bitmap);
  // As the capture does: the tile bitmap is selected in the tile context while read.
  SelectedObject selected(context.dc(), bitmap.get());
  Paint(context.dc());

  const uint8_t* pixels = context.ReadPixels(bitmap.get(), kW, kH, depth);
  ASSERT_NE(pixels, nullptr);
  const size_t row_bytes = DibRowBytes(kW, depth);
  EXPECT_EQ(row_bytes, depth == 8 ? 12u : depth == 16 ? 20u : depth == 24 ? 32u : 40u);
  EXPECT_EQ(context.pixel_bytes(), row_bytes * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      EXPECT_EQ(PixelAt(pixels, kW, kH, depth, context.palette_bgr(), x, y), Expected(x, y))
          << "x " << x << " y " << y;
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, TileContextTest, testing::Values(8, 16, 24, 32));

TEST(TileContext, DepthEightLearnsA256ColourTable) {
  ScreenDc screen;
  TileContext context;
  ASSERT_TRUE(context.SetUp(screen.get(), 8));
  const uint8_t* table = context.palette_bgr();
  // Black and white are always in the table; and the table is not all one colour.
  bool black = false, white = false;
  int distinct_from_first = 0;
  for (size_t i = 0; i < kPaletteEntries; ++i) {
    const uint8_t* e = table + 3 * i;
    black |= e[0] == 0 && e[1] == 0 && e[2] == 0;
    white |= e[0] == 255 && e[1] == 255 && e[2] == 255;
    distinct_from_first += std::memcmp(e, table, 3) != 0;
  }
  EXPECT_TRUE(black);
  EXPECT_TRUE(white);
  EXPECT_GT(distinct_from_first, 200);

  // Other depths send no palette.
  ASSERT_TRUE(context.SetUp(screen.get(), 16));
  Bytes zero(3 * kPaletteEntries, 0);
  EXPECT_EQ(std::memcmp(context.palette_bgr(), zero.data(), zero.size()), 0);
}

TEST(TileContext, PixelBufferOnlyGrows) {
  ScreenDc screen;
  TileContext context;
  ASSERT_TRUE(context.SetUp(screen.get(), 32));
  OwnedBitmap big(CreateCompatibleBitmap(screen.get(), 64, 48));
  OwnedBitmap small(CreateCompatibleBitmap(screen.get(), kW, kH));
  const uint8_t* first = context.ReadPixels(big.get(), 64, 48, 32);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(context.ReadPixels(small.get(), kW, kH, 32), first);
  EXPECT_EQ(context.pixel_bytes(), DibRowBytes(kW, 32) * kH);
  EXPECT_EQ(context.ReadPixels(nullptr, kW, kH, 32), nullptr);
  EXPECT_EQ(context.ReadPixels(small.get(), 0, kH, 32), nullptr);
}

// The arrow cursor's shape, coded as the cursor section carries it, decodes to the same
// pixels GetDIBits gives for its bitmaps at the cursor depth.
class CursorShapeTest : public testing::TestWithParam<int> {};

Bytes ReadBitmap(HDC dc, HBITMAP bitmap, int depth, int* width, int* height) {
  BITMAP shape;
  GetObjectW(bitmap, sizeof(shape), &shape);
  *width = shape.bmWidth;
  *height = shape.bmHeight;
  TileBitmapInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = shape.bmWidth;
  info.header.biHeight = shape.bmHeight;
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(depth);
  Bytes pixels(DecodedTileSize(shape.bmWidth, shape.bmHeight, depth));
  GetDIBits(dc, bitmap, 0, UINT(shape.bmHeight), pixels.data(),
            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  return pixels;
}

TEST_P(CursorShapeTest, ArrowShapeDecodesToItsBitmaps) {
  const int depth = GetParam();
  const int cursor_depth = depth == 8 ? 16 : depth;
  ScreenDc screen;
  TileContext context;
  TileEncoder encoder;
  CursorShapeCoder coder;
  ASSERT_TRUE(context.SetUp(screen.get(), depth));
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  CursorHead head;
  ASSERT_EQ(coder.Code(arrow, depth, kModeXorZlib, context, encoder, &head),
            CursorShapeCoder::Result::kCoded);

  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  OwnedBitmap mask_bitmap(info.hbmMask), colour_bitmap(info.hbmColor);
  EXPECT_EQ(head.hot_x, info.xHotspot);
  EXPECT_EQ(head.hot_y, info.yHotspot);
  EXPECT_EQ(head.format, depth == 8 ? 0x23 : depth == 16 ? 0x23 : depth == 24 ? 0x2B : 0x33);
  EXPECT_EQ(head.flags & (kCursorAlwaysSet | kCursorHasShape | kCursorHasMask),
            kCursorAlwaysSet | kCursorHasShape | kCursorHasMask);
  EXPECT_EQ(bool(head.flags & kCursorHasColour), bool(colour_bitmap));

  TileDecoder decoder;
  struct Part { HBITMAP bitmap; uint8_t w, h; uint16_t length; const uint8_t* data; };
  const Part parts[] = {
      {mask_bitmap.get(), head.mask_width, head.mask_height, head.mask_length, coder.mask()},
      {colour_bitmap.get(), head.colour_width, head.colour_height, head.colour_length,
       coder.colour()},
  };
  for (const Part& part : parts) {
    if (!part.bitmap) {
      EXPECT_EQ(part.length, 0);
      continue;
    }
    int w = 0, h = 0;
    Bytes expected = ReadBitmap(screen.get(), part.bitmap, cursor_depth, &w, &h);
    EXPECT_EQ(part.w, w);
    EXPECT_EQ(part.h, h);
    Bytes decoded(expected.size());
    ASSERT_EQ(decoder.Decode(kCodingZlib, part.data, part.length, part.w, part.h,
                             cursor_depth, decoded.data(), decoded.size()),
              TileDecodeResult::kOk);
    EXPECT_EQ(decoded, expected);
  }
  // The mask's AND half is see-through (white) in the top-right corner, away from the
  // arrow; its top row is the last in memory.
  const int mask_rows = head.mask_height;
  Bytes mask(DecodedTileSize(head.mask_width, mask_rows, cursor_depth));
  ASSERT_EQ(decoder.Decode(kCodingZlib, coder.mask(), head.mask_length, head.mask_width,
                           mask_rows, cursor_depth, mask.data(), mask.size()),
            TileDecodeResult::kOk);
  const uint8_t* top_row = mask.data() + DibRowBytes(head.mask_width, cursor_depth) *
                                             size_t(mask_rows - 1);
  const uint8_t* corner = top_row + size_t(head.mask_width - 1) * size_t(cursor_depth / 8);
  EXPECT_EQ(corner[0], 0xFF);
  EXPECT_EQ(corner[1], cursor_depth == 16 ? 0x7F : 0xFF);  // 5-5-5 white is 0x7FFF
}

INSTANTIATE_TEST_SUITE_P(EveryDepth, CursorShapeTest, testing::Values(8, 16, 24, 32));

}  // namespace
}  // namespace panecast
