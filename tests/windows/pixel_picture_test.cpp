// Pictures of 32-bit pixels in memory: copies between them cut to both pictures, in any
// direction within one picture, against a pixel-by-pixel copy that checks every pixel's
// place; new companions are black.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "windows/pixel_picture.h"

namespace panecast {
namespace {

constexpr int kW = 9, kH = 7;

void Number(PixelPicture& p, uint32_t base) {
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) p.row(y)[x] = base + uint32_t(y * 100 + x);
}

std::vector<uint32_t> Pixels(const PixelPicture& p) {
  std::vector<uint32_t> out;
  for (int y = 0; y < p.height(); ++y) out.insert(out.end(), p.row(y), p.row(y) + p.width());
  return out;
}

// What a copy must give: every pixel of the block whose source and destination both lie
// inside their pictures is copied, taken from the source as it was before the copy.
std::vector<uint32_t> Expected(const std::vector<uint32_t>& to, const std::vector<uint32_t>& from,
                               const ScreenRect& r, int fx, int fy) {
  std::vector<uint32_t> out = to;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const int sx = fx + (x - r.left), sy = fy + (y - r.top);
      if (x < 0 || y < 0 || x >= kW || y >= kH || sx < 0 || sy < 0 || sx >= kW || sy >= kH)
        continue;
      out[size_t(y) * kW + x] = from[size_t(sy) * kW + sx];
    }
  return out;
}

TEST(PixelPictureTest, CopiesAreCutToBothPicturesAndSafeWithinOne) {
  struct Case {
    const char* name;
    ScreenRect to;
    int from_x, from_y;
  };
  const Case cases[] = {
      {"inside", {2, 1, 6, 4}, 3, 2},
      {"destination past the right and bottom", {6, 5, 12, 10}, 0, 0},
      {"destination above and left", {-3, -2, 3, 2}, 1, 1},
      {"source above and left", {2, 2, 7, 6}, -2, -3},
      {"source past the right and bottom", {0, 0, 5, 5}, 7, 4},
      {"nothing overlaps", {0, 0, 3, 3}, 20, 20},
      {"empty block", {4, 4, 4, 6}, 0, 0},
      {"whole picture", {0, 0, kW, kH}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelPicture to, from;
    ASSERT_TRUE(to.Allocate(kW, kH));
    ASSERT_TRUE(from.Allocate(kW, kH));
    Number(to, 1000);
    Number(from, 5000);
    const std::vector<uint32_t> expected =
        Expected(Pixels(to), Pixels(from), c.to, c.from_x, c.from_y);
    to.Copy(c.to, from, c.from_x, c.from_y);
    EXPECT_EQ(Pixels(to), expected);

    // The same block within one picture, overlapping itself.
    Number(to, 1000);
    const std::vector<uint32_t> before = Pixels(to);
    to.Copy(c.to, to, c.from_x - 1, c.from_y + 1);
    EXPECT_EQ(Pixels(to), Expected(before, before, c.to, c.from_x - 1, c.from_y + 1));
    Number(to, 1000);
    to.Copy(c.to, to, c.from_x + 1, c.from_y - 1);
    EXPECT_EQ(Pixels(to), Expected(before, before, c.to, c.from_x + 1, c.from_y - 1));
  }
}

TEST(PixelPictureTest, CompanionsAreBlackAndSizesAreBounded) {
  PixelPicture picture;
  ASSERT_TRUE(picture.Allocate(4, 3));
  Number(picture, 7);
  std::unique_ptr<Picture> companion = picture.MakeCompanion(5, 2, true);
  ASSERT_NE(companion, nullptr);
  EXPECT_EQ(companion->width(), 5);
  EXPECT_EQ(companion->height(), 2);
  const auto& pixels = static_cast<const PixelPicture&>(*companion);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixels.row(y)[x], 0u);
  for (const int side : {0, -1, PixelPicture::kMaxSide + 1}) {
    EXPECT_EQ(picture.MakeCompanion(side, 2, true), nullptr) << side;
    EXPECT_EQ(picture.MakeCompanion(2, side, true), nullptr) << side;
  }
}

}  // namespace
}  // namespace panecast
