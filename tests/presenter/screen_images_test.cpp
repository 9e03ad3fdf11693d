// The presenter's screen objects against a real screen.
#include <gtest/gtest.h>

#include "presenter/screen_images.h"
#include "test_window.h"

namespace panecast {
namespace {

using panecast_test::PumpMessages;
using panecast_test::TestWindow;

// A fresh reference is all zero bytes, its size matches the screen and its depth matches the
// screen's, and its stride is a multiple of 4.
TEST(ScreenImagesTest, ReferenceStartsBlackInTheScreensFormat) {
  ScreenImages images;
  ASSERT_TRUE(images.SetUp());
  EXPECT_EQ(images.width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(images.height(), GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(images.bits_per_pixel(), GetDeviceCaps(images.screen(), BITSPIXEL));
  EXPECT_EQ(images.stride() % 4, 0u);
  const uint8_t* bits = images.reference_bits();
  size_t total = images.stride() * size_t(images.height());
  size_t nonzero = 0;
  for (size_t i = 0; i < total; ++i) nonzero += bits[i] != 0;
  EXPECT_EQ(nonzero, 0u);
}

TEST(ScreenImagesTest, FindsTheFirstDifferingPixelOfARowSegment) {
  ScreenImages images;
  ASSERT_TRUE(images.SetUp());
  // The window covers x 100 to 299 and y 100 to 199, so screen row 150 crosses it and row 99 lies
  // just above it.
  TestWindow window(100, 100, 200, 100, RGB(200, 30, 40));
  // The reference takes the screen as it is now, with the window on it.
  BitBlt(images.reference_dc(), 0, 0, images.width(), images.height(), images.screen(), 0, 0,
         SRCCOPY);
  // GdiFlush makes the batched BitBlt complete before LoadSegment compares against the reference.
  GdiFlush();
  ASSERT_TRUE(images.LoadSegment(150, 0, images.width()));
  // -1 means that no pixel in the range differs from the reference.
  EXPECT_EQ(images.NextDifference(150, 0, images.width()), -1);

  // After the window is recoloured, row 150 differs from x 100 to 299. Searching from 101
  // therefore returns 101, and searching from 300 finds nothing.
  window.SetColour(RGB(10, 220, 90));
  ASSERT_TRUE(images.LoadSegment(150, 0, images.width()));
  EXPECT_EQ(images.NextDifference(150, 0, images.width()), 100);
  EXPECT_EQ(images.NextDifference(150, 101, images.width()), 101);
  EXPECT_EQ(images.NextDifference(150, 300, images.width()), -1);
  ASSERT_TRUE(images.LoadSegment(99, 0, images.width()));
  EXPECT_EQ(images.NextDifference(99, 0, images.width()), -1) << "row above the window";

  // Rows are bottom-up: screen row 150 lies at row height-1-150 of the image.
  const uint8_t* row = images.reference_bits() + images.stride() * size_t(images.height() - 151);
  // At 32 bits a pixel is stored blue, green, red, so the reference still holds the old RGB(200,
  // 30, 40) as 40, 30, 200.
  if (images.bits_per_pixel() == 32) {
    const uint8_t* px = row + 150 * 4;
    EXPECT_EQ(px[0], 40);  // blue
    EXPECT_EQ(px[1], 30);
    EXPECT_EQ(px[2], 200);
  }
}

// Row -1, row `height`, an empty range (start 10, end 10) and an end past the width are refused,
// and a search starting at the width finds nothing.
TEST(ScreenImagesTest, RefusesSegmentsOutsideTheScreen) {
  ScreenImages images;
  ASSERT_TRUE(images.SetUp());
  EXPECT_FALSE(images.LoadSegment(-1, 0, 10));
  EXPECT_FALSE(images.LoadSegment(images.height(), 0, 10));
  EXPECT_FALSE(images.LoadSegment(0, 10, 10));
  EXPECT_FALSE(images.LoadSegment(0, 0, images.width() + 1));
  EXPECT_EQ(images.NextDifference(0, images.width(), images.width() + 5), -1);
}

}  // namespace
}  // namespace panecast
