// Screen regions against two oracles: a plain set of pixels on a small grid, for every
// operation on random regions (both builds), and, under Wine, the system's own regions,
// whose rectangles a region of the same pixels must enumerate exactly.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "windows/screen_region.h"

namespace panecast {

// gtest finds this printer by argument lookup in panecast and uses it to show ScreenRect values in
// failure messages.
void PrintTo(const ScreenRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// Pixels of a region within [-kMargin, kSide + kMargin) on both axes.
constexpr int kMargin = 3, kSide = 24, kGrid = kSide + 2 * kMargin;

using PixelSet = std::vector<bool>;

// Each pixel (x, y) maps to index (y+3)*30 + x+3, so (-3,-3) is index 0 and (0,0) is 93. Every
// rectangle must lie within [-3, 27) on both axes.
PixelSet PixelsOf(const ScreenRegion& region) {
  PixelSet set(kGrid * kGrid, false);
  for (const ScreenRect& r : region)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) set[(y + kMargin) * kGrid + x + kMargin] = true;
  return set;
}

// A rectangle with left >= right or top >= bottom runs no loop iteration, so it marks nothing,
// just as the region ignores it.
PixelSet PixelsOf(const std::vector<ScreenRect>& rects) {
  PixelSet set(kGrid * kGrid, false);
  for (const ScreenRect& r : rects)
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) set[(y + kMargin) * kGrid + x + kMargin] = true;
  return set;
}

// The band form every region must keep: rectangles of a band share top and bottom and
// do not touch, bands go downwards without overlapping, and touching bands differ.
::testing::AssertionResult InBandForm(const ScreenRegion& region) {
  // `band` is the first rectangle of the band being checked and `previous` the first of the band
  // above it; SIZE_MAX means there is no band above yet.
  size_t band = 0, previous = SIZE_MAX;
  while (band < region.size()) {
    // A band is the run of consecutive rectangles sharing the top of its first one.
    size_t end = band;
    while (end < region.size() && region[end].top == region[band].top) ++end;
    for (size_t i = band; i < end; ++i) {
      if (region[i].empty()) return ::testing::AssertionFailure() << "empty rectangle " << i;
      if (region[i].bottom != region[band].bottom)
        return ::testing::AssertionFailure() << "ragged band at " << i;
      // Using <= rejects spans that merely touch as well as ones that overlap: [0,5) next to [5,9)
      // should have been merged into [0,9).
      if (i > band && region[i].left <= region[i - 1].right)
        return ::testing::AssertionFailure() << "touching spans at " << i;
    }
    if (previous != SIZE_MAX) {
      if (region[previous].bottom > region[band].top)
        return ::testing::AssertionFailure() << "overlapping bands at " << band;
      // Two bands count as the same only if they touch vertically and have equal counts and equal
      // spans one by one; such a pair should have been one taller band.
      bool same = region[previous].bottom == region[band].top && band - previous == end - band;
      for (size_t i = 0; same && i < end - band; ++i)
        same = region[previous + i].left == region[band + i].left &&
               region[previous + i].right == region[band + i].right;
      if (same) return ::testing::AssertionFailure() << "uncoalesced bands at " << band;
    }
    previous = band;
    band = end;
  }
  return ::testing::AssertionSuccess();
}

std::vector<ScreenRect> RandomRects(std::mt19937& random, int count) {
  // Both ends are inclusive, so a right or bottom edge can be 27, the exclusive end of the grid.
  std::uniform_int_distribution<int> coordinate(-kMargin, kSide + kMargin);
  std::vector<ScreenRect> rects;
  for (int i = 0; i < count; ++i) {
    int x0 = coordinate(random), x1 = coordinate(random);
    int y0 = coordinate(random), y1 = coordinate(random);
    // Now and then an empty or inside-out rectangle, which counts for nothing.
    rects.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    // Rectangles 3, 10, 17 and so on get left and right swapped.
    if (i % 7 == 3) std::swap(rects.back().left, rects.back().right);
  }
  return rects;
}

TEST(ScreenRegionTest, EveryOperationKeepsExactlyItsPixelsInBandForm) {
  // A fixed seed makes every round repeat from run to run.
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    SCOPED_TRACE(round);
    // Rounds vary the counts, from 1 to 9 rectangles for `a` and 1 to 5 for `b`.
    const std::vector<ScreenRect> ra = RandomRects(random, 1 + round % 9);
    const std::vector<ScreenRect> rb = RandomRects(random, 1 + round % 5);
    ScreenRegion a, b;
    a.SetRects(ra.data(), ra.size());
    b.SetRects(rb.data(), rb.size());
    const PixelSet pa = PixelsOf(ra), pb = PixelsOf(rb);
    ASSERT_TRUE(InBandForm(a));
    ASSERT_EQ(PixelsOf(a), pa);

    struct Case {
      const char* name;
      // `keep` tells, for one pixel, whether it stays given its membership in a and b; the
      // captureless lambdas below convert to these function pointers.
      bool (ScreenRegion::*op)(const ScreenRegion&);
      bool (*keep)(bool, bool);
    };
    const Case cases[] = {
        {"unite", &ScreenRegion::Unite, [](bool x, bool y) { return x || y; }},
        {"intersect", &ScreenRegion::Intersect, [](bool x, bool y) { return x && y; }},
        {"subtract", &ScreenRegion::Subtract, [](bool x, bool y) { return x && !y; }},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      ScreenRegion result;
      // The operation works on a copy, so `a` stays unchanged for the next case.
      result.CopyFrom(a);
      const bool not_empty = (result.*c.op)(b);
      PixelSet expected(pa.size());
      for (size_t i = 0; i < pa.size(); ++i) expected[i] = c.keep(pa[i], pb[i]);
      EXPECT_EQ(PixelsOf(result), expected);
      EXPECT_TRUE(InBandForm(result));
      EXPECT_EQ(not_empty, !result.empty());
      // Rebuilding from its own rectangles takes them as they stand.
      ScreenRegion again;
      // Passing a result's own rectangles back in must give the same list in the same order.
      again.SetRects(result.begin(), result.size());
      EXPECT_TRUE(std::equal(again.begin(), again.end(), result.begin(), result.end()));
    }

    // A region combined with itself, and the point test.
    ScreenRegion self;
    self.CopyFrom(a);
    // The argument is the region itself, so the operation reads what it is also writing.
    self.Unite(self);
    EXPECT_EQ(PixelsOf(self), pa);
    self.Subtract(self);
    EXPECT_TRUE(self.empty());
    for (int y = -kMargin; y < kSide + kMargin; ++y)
      for (int x = -kMargin; x < kSide + kMargin; ++x)
        ASSERT_EQ(a.Contains(x, y), bool(pa[(y + kMargin) * kGrid + x + kMargin])) << x << "," << y;
  }
}

// Exact output lists pin the band order. For "overlap of two", cuts at y=2 and y=4 give [0,4) on
// top, [0,6) in the middle and [2,6) below.
TEST(ScreenRegionTest, KnownShapesEnumerateTheirRectangles) {
  struct Case {
    const char* name;
    std::vector<ScreenRect> in;
    std::vector<ScreenRect> out;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"empty rectangles", {{5, 5, 5, 9}, {3, 4, 8, 4}}, {}},
      {"side by side merge", {{0, 0, 5, 4}, {5, 0, 9, 4}}, {{0, 0, 9, 4}}},
      {"stacked bands coalesce", {{0, 0, 5, 2}, {0, 2, 5, 6}}, {{0, 0, 5, 6}}},
      {"overlap of two", {{0, 0, 4, 4}, {2, 2, 6, 6}},
       {{0, 0, 4, 2}, {0, 2, 6, 4}, {2, 4, 6, 6}}},
      {"hole in a frame", {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}},
       {{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}}},
      {"negative coordinates", {{-8, -4, -2, 3}}, {{-8, -4, -2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRegion r;
    r.SetRects(c.in.data(), c.in.size());
    EXPECT_EQ(std::vector<ScreenRect>(r.begin(), r.end()), c.out);
  }
  ScreenRegion frame, hole;
  frame.SetRect({0, 0, 6, 6});
  hole.SetRect({2, 2, 4, 4});
  frame.Subtract(hole);
  EXPECT_EQ(std::vector<ScreenRect>(frame.begin(), frame.end()),
            (std::vector<ScreenRect>{{0, 0, 6, 2}, {0, 2, 2, 4}, {4, 2, 6, 4}, {0, 4, 6, 6}}));
  // The frame has no pixel inside the hole, so intersecting with it leaves the region empty and
  // returns false.
  EXPECT_FALSE(frame.IntersectRect({2, 2, 4, 4}));
}

#ifdef _WIN32
// The rectangles of a system region, as it enumerates them.
std::vector<ScreenRect> SystemRects(HRGN region) {
  std::vector<ScreenRect> rects;
  // The first call, with no buffer, returns the size needed. If the second call fills a different
  // amount, an empty list comes back.
  DWORD size = GetRegionData(region, 0, nullptr);
  std::vector<uint8_t> bytes(size);
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  if (GetRegionData(region, size, data) != size) return rects;
  // The header's nCount rectangles follow it in Buffer.
  const RECT* r = reinterpret_cast<const RECT*>(data->Buffer);
  for (DWORD i = 0; i < data->rdh.nCount; ++i)
    rects.push_back({r[i].left, r[i].top, r[i].right, r[i].bottom});
  return rects;
}

HRGN SystemRegion(const std::vector<ScreenRect>& rects) {
  // `part` is reused for each rectangle and OR-ed into `all`. Empty and inside-out rectangles are
  // skipped, matching the tracker's region. The caller deletes the result.
  HRGN all = CreateRectRgn(0, 0, 0, 0), part = CreateRectRgn(0, 0, 0, 0);
  for (const ScreenRect& r : rects) {
    if (r.empty()) continue;
    SetRectRgn(part, r.left, r.top, r.right, r.bottom);
    CombineRgn(all, all, part, RGN_OR);
  }
  DeleteObject(part);
  return all;
}

TEST(ScreenRegionTest, SameRectanglesAsTheSystemsRegions) {
  std::mt19937 random(777);
  for (int round = 0; round < 500; ++round) {
    SCOPED_TRACE(round);
    const std::vector<ScreenRect> ra = RandomRects(random, 1 + round % 9);
    const std::vector<ScreenRect> rb = RandomRects(random, 1 + round % 5);
    ScreenRegion a, b;
    a.SetRects(ra.data(), ra.size());
    b.SetRects(rb.data(), rb.size());
    // `result` is one region reused as the destination for all three modes.
    HRGN sa = SystemRegion(ra), sb = SystemRegion(rb), result = CreateRectRgn(0, 0, 0, 0);
    // The comparison is on exact rectangle lists and order, not only on the pixels covered.
    EXPECT_EQ(std::vector<ScreenRect>(a.begin(), a.end()), SystemRects(sa));
    const struct {
      bool (ScreenRegion::*op)(const ScreenRegion&);
      int mode;
    } ops[] = {{&ScreenRegion::Unite, RGN_OR},
               {&ScreenRegion::Intersect, RGN_AND},
               {&ScreenRegion::Subtract, RGN_DIFF}};
    for (const auto& op : ops) {
      ScreenRegion ours;
      ours.CopyFrom(a);
      (ours.*op.op)(b);
      // CombineRgn replaces whatever `result` held from the previous mode.
      CombineRgn(result, sa, sb, op.mode);
      EXPECT_EQ(std::vector<ScreenRect>(ours.begin(), ours.end()), SystemRects(result))
          << "mode " << op.mode;
    }
    DeleteObject(sa);
    DeleteObject(sb);
    DeleteObject(result);
  }
}
#endif

}  // namespace
}  // namespace panecast
