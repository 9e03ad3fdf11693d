// The sampled-row table of change detection.
#include <gtest/gtest.h>

#include <set>

#include "presenter/row_table.h"

namespace panecast {
namespace {

// Band is height/16 rounded up, and the table holds (band/8 rounded up) * 128 entries. For
// example, 768 gives band 48 and 6 * 128 = 768 entries, while 1080 gives band 68 and 9 * 128 =
// 1152 entries. Even so, each height's set of rows is exactly 0 to height-1.
TEST(RowTableTest, CoversEveryRowOfCommonScreenHeights) {
  for (int height : {480, 600, 768, 800, 864, 900, 960, 1024, 1050, 1080, 1200}) {
    RowTable t;
    t.Build(height);
    const int band = (height + 15) / 16;
    ASSERT_EQ(t.size(), size_t((band + 7) / 8) * 128) << height;
    std::set<int> seen(t.rows().begin(), t.rows().end());
    EXPECT_EQ(seen.size(), size_t(height)) << height;
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), height - 1) << height;
  }
}

// At 768 rows each call returns 16 rows, the i-th of them inside the i-th 48-row band. After 48
// calls the table is used up and the read position wraps to its start.
TEST(RowTableTest, EachCaptureSamplesOneRowPerSixteenth) {
  RowTable t;
  t.Build(768);
  for (int capture = 0; capture < 48; ++capture) {
    const int* rows = t.Next();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rows[i] / 48, i) << "capture " << capture;
  }
  // 48 captures cover the table; the 49th starts again with row 0.
  EXPECT_EQ(t.Next()[0], 0);
}

// Heights such as 513, 517 and 641 leave entries at or beyond the last screen row, while 518, 642
// and 768 do not.
TEST(RowTableTest, OddHeightsMayKeepRowsPastTheScreen) {
  struct Case {
    int height;
    bool has_row_past_end;
  };
  for (const Case c : {Case{513, true}, Case{517, true}, Case{641, true}, Case{518, false},
                       Case{642, false}, Case{768, false}}) {
    RowTable t;
    t.Build(c.height);
    bool past = false;
    for (int r : t.rows()) past |= r >= c.height;
    EXPECT_EQ(past, c.has_row_past_end) << c.height;
  }
}

// Build resets the read position as well as the rows, and after Build(0) Next gives nullptr.
TEST(RowTableTest, RebuildRewindsTheReadPosition) {
  RowTable t;
  t.Build(600);
  t.Next();
  t.Next();
  t.Build(600);
  EXPECT_EQ(t.Next()[0], 0);
  t.Build(0);
  EXPECT_EQ(t.Next(), nullptr);
}

}  // namespace
}  // namespace panecast
