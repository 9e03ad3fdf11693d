// The window list's stored form, its comparison and the point query, all portable.
#include <gtest/gtest.h>

#include <vector>

#include "packet/byte_io.h"
#include "windows/window_list.h"

namespace panecast {
namespace {

// Rec sets show_state to 1 and leaves every other field at WindowRecord's defaults. The
// stored-form test below reads those defaults back as zero words for process_match, the shape
// counts and cache_action.
WindowRecord Rec(uint32_t id, int32_t left, int32_t top, int32_t width, int32_t height) {
  WindowRecord r;
  r.window_id = id;
  r.show_state = 1;
  r.left = left;
  r.top = top;
  r.width = width;
  r.height = height;
  return r;
}

// Word treats the stored buffer as a sequence of 4-byte little-endian words and reads the one at
// `index`.
uint32_t Word(const WindowList& list, size_t index) { return LoadU32(list.data() + 4 * index); }

TEST(WindowListTest, StoredFormIsLittleEndianWords) {
  WindowList list;
  list.Clear(0x1234);
  WindowRecord a = Rec(0xA1, -5, 7, 300, 200);
  a.process_match = 0xFFFFFFFF;
  a.show_state = 2;
  a.cache_action = 2;  // never stored: a list starts with no cache work
  ASSERT_TRUE(list.Append(a, nullptr, 0));
  const ScreenRect shape[2] = {{10, 20, 30, 25}, {-1, 25, 40, 30}};
  ASSERT_TRUE(list.Append(Rec(0xB2, 10, 20, 30, 10), shape, 2));

  // Size trace: a 16-byte header, then per record a 44-byte fixed part plus 16 bytes per shape
  // rectangle. Record a has no rectangles (44 bytes) and record b has two (44 + 32 bytes).
  ASSERT_EQ(list.size(), 16u + 44 + 44 + 32);
  // The header words are: header length 16, the foreground id passed to Clear, the record count,
  // and the byte count of all records after the header (120).
  const uint32_t head[] = {16, 0x1234, 2, 44 + 44 + 32};
  // The fixed part's word order is: length, id, process_match, show_state, left, top, width,
  // height, shape count, shape bytes, cache action. The -5 is stored in two's complement, and the
  // cache action of 2 set above reads back as 0.
  const uint32_t rec_a[] = {44, 0xA1, 0xFFFFFFFF, 2, uint32_t(-5), 7, 300, 200, 0, 0, 0};
  // The record-length word stays 44 even with rectangles, so it counts only the fixed part. Shape
  // rectangles follow as left, top, right, bottom words.
  const uint32_t rec_b[] = {44, 0xB2, 0, 1, 10, 20, 30, 10, 2, 32, 0,
                            10, 20, 30, 25, uint32_t(-1), 25, 40, 30};
  size_t w = 0;
  // `w` runs on across the header and both records, so each failure message names the word index
  // that was just compared.
  for (uint32_t v : head) EXPECT_EQ(Word(list, w++), v) << "word " << w - 1;
  for (uint32_t v : rec_a) EXPECT_EQ(Word(list, w++), v) << "word " << w - 1;
  for (uint32_t v : rec_b) EXPECT_EQ(Word(list, w++), v) << "word " << w - 1;

  // Read back through the iterator.
  std::vector<WindowRecord> seen(list.begin(), list.end());
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].left, -5);
  // A show_state of 2 is what reads back as minimised.
  EXPECT_TRUE(seen[0].minimised());
  EXPECT_EQ(seen[1].shape_count, 2u);
  EXPECT_EQ(seen[1].ShapeRectAt(1).left, -1);
  EXPECT_EQ(seen[1].ShapeRectAt(1).bottom, 30);
}

TEST(WindowListTest, BufferStartsAt5120AndGrowsIn5120StepsKeepingRecords) {
  WindowList list;
  EXPECT_EQ(list.capacity(), 5120u);
  const ScreenRect shape[4] = {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}};
  // 108-byte records: 47 fit in the first 5120 bytes, the 48th needs the second step.
  for (uint32_t id = 1; id <= 47; ++id) ASSERT_TRUE(list.Append(Rec(id, id, 0, 4, 4), shape, 4));
  // Trace: 16 + 47 * 108 = 5092 fits in 5120. The 48th record needs 5200, so capacity grows by
  // exactly one 5120-byte step.
  EXPECT_EQ(list.capacity(), 5120u);
  ASSERT_TRUE(list.Append(Rec(48, 48, 0, 4, 4), shape, 4));
  EXPECT_EQ(list.capacity(), 10240u);
  uint32_t expected = 1;
  // After growth, every earlier record is still there in append order, with its fourth rectangle
  // intact.
  for (const WindowRecord& r : list) {
    EXPECT_EQ(r.window_id, expected);
    EXPECT_EQ(r.left, int32_t(expected));
    EXPECT_EQ(r.ShapeRectAt(3).right, 4);
    ++expected;
  }
  EXPECT_EQ(expected, 49u);

  // Clearing keeps the buffer for reuse.
  list.Clear(0);
  EXPECT_EQ(list.count(), 0u);
  EXPECT_EQ(list.capacity(), 10240u);
  // An empty list has begin equal to end, so range loops over it run zero times.
  EXPECT_EQ(list.begin(), list.end());
}

TEST(WindowListTest, CopyIsByteIdenticalAndIndependent) {
  WindowList a, b;
  a.Clear(7);
  const ScreenRect shape[1] = {{1, 2, 3, 4}};
  ASSERT_TRUE(a.Append(Rec(1, 0, 0, 10, 10), shape, 1));
  ASSERT_TRUE(a.Append(Rec(2, 5, 5, 10, 10), nullptr, 0));
  ASSERT_TRUE(b.CopyFrom(a));
  ASSERT_EQ(b.size(), a.size());
  EXPECT_EQ(0, memcmp(a.data(), b.data(), a.size()));
  WindowRecord r;
  ASSERT_TRUE(b.Find(2, &r));
  // Only b's stored byte changes, so the copy owns its own bytes and a's record of window 2 still
  // reads 0.
  b.SetCacheAction(r, 1);
  ASSERT_TRUE(a.Find(2, &r));
  EXPECT_EQ(r.cache_action, 0);
  ASSERT_TRUE(b.Find(2, &r));
  EXPECT_EQ(r.cache_action, 1);
  b.ClearCacheActions();
  ASSERT_TRUE(b.Find(2, &r));
  EXPECT_EQ(r.cache_action, 0);
}

// One window list with a change applied, compared with the unchanged list.
TEST(WindowListTest, ListsEqualComparesLayoutAndShapes) {
  struct Case {
    const char* change;
    bool equal;
  };
  // The process_match and show_state changes still compare equal, so ListsEqual ignores those
  // fields. Foreground, geometry, shape, order, id and count changes all make the lists differ.
  const Case cases[] = {
      {"none", true},
      {"process_match", true},
      {"show_state", true},
      {"foreground", false},
      {"left", false},
      {"top", false},
      {"width", false},
      {"height", false},
      {"shape count", false},
      {"shape rectangles, same count", false},
      {"window order", false},
      {"window id", false},
      {"one window more", false},
  };
  for (const Case& c : cases) {
    const std::string change = c.change;
    WindowList base, changed;
    base.Clear(1);
    // Only the "foreground" case gives the changed list a different foreground word.
    changed.Clear(change == "foreground" ? 2 : 1);
    const ScreenRect shape[2] = {{0, 0, 5, 5}, {0, 5, 10, 10}};
    // This differs from `shape` only in the first rectangle's right edge (5 becomes 6), so the
    // shape count stays 2.
    const ScreenRect moved_shape[2] = {{0, 0, 6, 5}, {0, 5, 10, 10}};
    WindowRecord w1 = Rec(1, 0, 0, 10, 10), w2 = Rec(2, 20, 20, 50, 40);
    ASSERT_TRUE(base.Append(w1, shape, 2));
    ASSERT_TRUE(base.Append(w2, nullptr, 0));

    WindowRecord c1 = w1, c2 = w2;
    const ScreenRect* c1_shape = shape;
    uint32_t c1_count = 2;
    if (change == "process_match") c2.process_match = 0xFFFFFFFF;
    if (change == "show_state") c2.show_state = 2;
    if (change == "shape rectangles, same count") c1_shape = moved_shape;
    if (change == "left") c2.left += 1;
    if (change == "top") c2.top -= 1;
    if (change == "width") c2.width += 1;
    if (change == "height") c2.height += 1;
    // Passing a count of 1 keeps only the first rectangle of `shape`.
    if (change == "shape count") c1_count = 1;
    if (change == "window id") c2.window_id = 3;
    if (change == "window order") {
      ASSERT_TRUE(changed.Append(c2, nullptr, 0));
      ASSERT_TRUE(changed.Append(c1, c1_shape, c1_count));
    } else {
      ASSERT_TRUE(changed.Append(c1, c1_shape, c1_count));
      ASSERT_TRUE(changed.Append(c2, nullptr, 0));
    }
    if (change == "one window more") {
      ASSERT_TRUE(changed.Append(Rec(9, 0, 0, 1, 1), nullptr, 0));
    }
    // Both argument orders are checked, so the longer list must also be unequal whichever side it
    // is on.
    EXPECT_EQ(ListsEqual(changed, base), c.equal) << change;
    EXPECT_EQ(ListsEqual(base, changed), c.equal) << change;
  }
}

TEST(WindowListTest, WindowAtFindsTopmostShapeContainingThePoint) {
  WindowList list;
  list.Clear(0);
  // An L-shaped window on top of a plain one; its notch shows the one below.
  const ScreenRect l_shape[2] = {{0, 0, 100, 50}, {0, 50, 50, 100}};
  ASSERT_TRUE(list.Append(Rec(1, 0, 0, 100, 100), l_shape, 2));
  // Window 2 spans 40 to 140 on both axes and overlaps window 1. The earlier record counts as
  // higher, so overlap points outside the notch belong to window 1.
  ASSERT_TRUE(list.Append(Rec(2, 40, 40, 100, 100), nullptr, 0));
  struct Case {
    int32_t x, y;
    // A window value of 0 means no listed shape contains the point.
    uint32_t window;
  } cases[] = {
      {0, 0, 1},     {99, 49, 1},  {49, 99, 1}, {75, 75, 2},  // the notch
      {100, 10, 0},  {139, 139, 2}, {140, 140, 0},            // right/bottom exclusive
      {-1, 0, 0},
  };
  // Trace for (100, 10): window 1's first rectangle ends at 100 exclusive and window 2 starts at y
  // 40, so the result is 0. Likewise (139, 139) is inside window 2, while (140, 140) is on its
  // exclusive edge.
  for (const auto& c : cases) EXPECT_EQ(WindowAt(c.x, c.y, list), c.window) << c.x << "," << c.y;
}

}  // namespace
}  // namespace panecast
