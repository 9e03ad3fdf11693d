// The window content cache and move prediction on real GDI pictures under Wine: real
// windows dragged, uncovered and resized on the screen, and the cache rules with an
// injected tick count, on the presenter's side and the attendee's.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "packet/packet_reader.h"
#include "packet/packet_writer.h"
#include "test_window.h"
#include "tracker_fixtures.h"
#include "windows/gdi_picture.h"
#include "windows/window_tracker.h"

namespace panecast {
namespace {

using panecast_test::AsGdi;
using panecast_test::DibPicture;
using panecast_test::PatternPixel;
using panecast_test::PatternWindow;
using panecast_test::PumpMessages;
using panecast_test::RectRegion;
using panecast_test::TestRegion;

int Differences(const DibPicture& a, const DibPicture& b, const RECT& rc) {
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
  return n;
}

bool RegionIsRect(const ScreenRegion& region, const RECT& rc) {
  TestRegion expected(rc.left, rc.top, rc.right, rc.bottom);
  return EqualRgn(AsGdi(region).h, expected.h);
}

// A tracker on the real screen, with its reference picture and a tick count the test sets.
class ScreenPredictionTest : public ::testing::Test {
 protected:
  ScreenPredictionTest()
      : w_(GetSystemMetrics(SM_CXSCREEN)),
        h_(GetSystemMetrics(SM_CYSCREEN)),
        tracker_([this] { return now_; }),
        ref_(w_, h_),
        actual_(w_, h_),
        ref_picture_(ref_.dc()),
        all_(RectRegion(0, 0, w_, h_)) {}

  // A frame as the presenter ends it: the reference picture now holds the screen, the
  // cache learns from the `changed` part, and the list becomes what the attendees hold.
  void FinishFrame(const ScreenRegion& changed) {
    ref_.CopyScreen();
    tracker_.UpdateCache(ref_picture_, changed, w_, h_, TrackerSide::kPresenter);
    ASSERT_TRUE(tracker_.KeepAsPrevious());
    now_ += 500;
  }

  int w_, h_;
  uint32_t now_ = 100000;
  WindowTracker tracker_;
  DibPicture ref_, actual_;
  GdiPicture ref_picture_;  // the tracker's view of ref_
  ScreenRegion all_;
};

TEST_F(ScreenPredictionTest, DraggedWindowIsPaintedFromItsCacheAndTheUndoIsExact) {
  PatternWindow win(100, 100, 160, 120, 7);
  PumpMessages(150);
  ASSERT_TRUE(tracker_.Enumerate());
  FinishFrame(all_);
  WindowRecord r;
  ASSERT_TRUE(tracker_.current().Find(win.id(), &r));
  EXPECT_EQ(r.cache_action, 2);  // a new entry copies at once, only what changed

  SetWindowPos(win.hwnd(), nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpMessages(150);
  ASSERT_TRUE(tracker_.Enumerate());
  actual_.CopyScreen();
  const RECT moved = {400, 300, 560, 420};
  ASSERT_GT(Differences(ref_, actual_, moved), 160 * 120 / 2);
  const std::vector<uint32_t> before = ref_.Bytes();

  tracker_.PredictMoves(ref_picture_, w_, h_, TrackerSide::kPresenter);
  EXPECT_EQ(Differences(ref_, actual_, moved), 0);
  EXPECT_TRUE(RegionIsRect(tracker_.predicted(), moved));

  tracker_.UndoPrediction(ref_picture_);
  EXPECT_TRUE(ref_.Bytes() == before);
  EXPECT_TRUE(RegionIsRect(tracker_.predicted(), {0, 0, 0, 0}));
}

TEST_F(ScreenPredictionTest, UncoveredWindowGetsOnlyTheUncoveredPartPainted) {
  PatternWindow back(100, 100, 200, 150, 8);
  PumpMessages(150);
  ASSERT_TRUE(tracker_.Enumerate());
  FinishFrame(all_);
  {
    PatternWindow cover(150, 130, 80, 60, 9);
    PumpMessages(150);
    ASSERT_TRUE(tracker_.Enumerate());
    tracker_.PredictMoves(ref_picture_, w_, h_, TrackerSide::kPresenter);
    EXPECT_TRUE(RegionIsRect(tracker_.predicted(), {0, 0, 0, 0}));  // nothing moved or uncovered
    FinishFrame(RectRegion(150, 130, 230, 190));
  }
  PumpMessages(150);
  ASSERT_TRUE(tracker_.Enumerate());
  const std::vector<uint32_t> before = ref_.Bytes();
  tracker_.PredictMoves(ref_picture_, w_, h_, TrackerSide::kPresenter);
  EXPECT_TRUE(RegionIsRect(tracker_.predicted(), {150, 130, 230, 190}));
  TestRegion predicted = AsGdi(tracker_.predicted());
  actual_.CopyScreen();
  EXPECT_EQ(Differences(ref_, actual_, {100, 100, 300, 250}), 0);
  // Nothing outside the uncovered part was touched.
  const std::vector<uint32_t> after = ref_.Bytes();
  int outside_changes = 0;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const size_t i = size_t(h_ - 1 - y) * w_ + x;
      if (!PtInRegion(predicted.h, x, y)) outside_changes += before[i] != after[i];
    }
  EXPECT_EQ(outside_changes, 0);
}

TEST_F(ScreenPredictionTest, OnlyAMoveWithTheSameSizeIsPredicted) {
  struct Case {
    const char* name;
    int dx, dy, dw, dh;
    bool predicted;
  };
  const Case cases[] = {
      {"moved", 150, 60, 0, 0, true},
      {"moved and taller", 150, 60, 0, 20, false},
      {"moved and wider", 150, 60, 20, 0, false},
      {"shorter in place", 0, 0, 0, -20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tracker_.Reset();
    PatternWindow win(100, 100, 160, 120, 10);
    PumpMessages(150);
    ASSERT_TRUE(tracker_.Enumerate());
    FinishFrame(all_);
    SetWindowPos(win.hwnd(), nullptr, 100 + c.dx, 100 + c.dy, 160 + c.dw, 120 + c.dh,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages(150);
    ASSERT_TRUE(tracker_.Enumerate());
    const std::vector<uint32_t> before = ref_.Bytes();
    tracker_.PredictMoves(ref_picture_, w_, h_, TrackerSide::kPresenter);
    const RECT now = {100 + c.dx, 100 + c.dy, 260 + c.dx + c.dw, 220 + c.dy + c.dh};
    EXPECT_TRUE(RegionIsRect(tracker_.predicted(), c.predicted ? now : RECT{0, 0, 0, 0}));
    EXPECT_EQ(ref_.Bytes() != before, c.predicted);
  }
}

// Windows given by hand on a picture of their own, as an attendee receives them.
struct Win {
  uint32_t id;
  int left, top, width, height;
  uint8_t show_state;
};

void SetList(WindowTracker& tracker, uint32_t foreground, const std::vector<Win>& wins) {
  WindowList list;
  list.Clear(foreground);
  for (const Win& w : wins) {
    WindowRecord r;
    r.window_id = w.id;
    r.show_state = w.show_state;
    r.left = w.left;
    r.top = w.top;
    r.width = w.width;
    r.height = w.height;
    ASSERT_TRUE(list.Append(r, nullptr, 0));
  }
  ASSERT_TRUE(tracker.SetCurrent(list));
}

uint8_t ActionOf(const WindowTracker& tracker, uint32_t id) {
  WindowRecord r;
  return tracker.current().Find(id, &r) ? r.cache_action : 0xFF;
}

void Paint(DibPicture& picture, const RECT& rc, uint8_t seed) {
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) picture.SetPixel(x, y, PatternPixel(x, y, seed));
}

constexpr int kW = 256, kH = 192;

TEST(WindowCacheRulesTest, ConstantlyChangingWindowIsCopiedByTheTwoAndTenSecondRules) {
  uint32_t now = 0;
  WindowTracker tracker([&] { return now; });
  DibPicture picture(kW, kH);
  GdiPicture view(picture.dc());
  const ScreenRegion changed = RectRegion(16, 16, 80, 64);
  struct Step {
    uint32_t tick;
    uint8_t action;  // what the window-cache section would carry
  };
  const Step steps[] = {
      {100000, 2},  // new entry: copies at once, the changed part
      {101000, 0},  // visited 1 s after the copy: nothing
      {102000, 0},  // a whole copy is due, but neither 2 s since the visit nor 10 s since the copy
      {103000, 0}, {104000, 0}, {105000, 0}, {106000, 0}, {107000, 0}, {108000, 0},
      {109000, 0}, {109999, 0},
      {110000, 1},  // 10 s after the copy: the whole visible part
      {110500, 0},  // 0.5 s after a copy
      {113000, 1},  // 2.5 s after the last visit
      {113100, 0},
      {115100, 1},  // exactly 2 s after the last visit
  };
  for (const Step& s : steps) {
    now = s.tick;
    SetList(tracker, 0, {{0x100, 16, 16, 64, 48, 1}});
    tracker.UpdateCache(view, changed, kW, kH, TrackerSide::kPresenter);
    EXPECT_EQ(ActionOf(tracker, 0x100), s.action) << "at " << s.tick;
  }
}

TEST(WindowCacheRulesTest, ChangedPartCopyTakesOnlyTheChangeAndAWholeCopyTakesAll) {
  uint32_t now = 100000;
  WindowTracker tracker([&] { return now; });
  DibPicture picture(kW, kH);
  GdiPicture view(picture.dc());
  const Win at_home = {0x100, 16, 16, 64, 48, 1}, moved = {0x100, 120, 100, 64, 48, 1};
  Paint(picture, {16, 16, 80, 64}, 1);
  const ScreenRegion part = RectRegion(16, 16, 48, 32);
  SetList(tracker, 0, {at_home});
  tracker.UpdateCache(view, part, kW, kH, TrackerSide::kPresenter);
  ASSERT_EQ(ActionOf(tracker, 0x100), 2);
  tracker.KeepAsPrevious();

  SetList(tracker, 0, {moved});
  Paint(picture, {120, 100, 184, 148}, 9);  // what the new place showed before
  tracker.PredictMoves(view, kW, kH, TrackerSide::kPresenter);
  // The changed part arrives at the new place; the rest of the cache picture was never
  // written, so the window's pattern does not appear there: a new cache picture is black,
  // on every side alike, so that presenter and attendees predict the same pixels.
  EXPECT_EQ(picture.Pixel(120 + 5, 100 + 5), PatternPixel(16 + 5, 16 + 5, 1));
  EXPECT_EQ(picture.Pixel(120 + 31, 100 + 15), PatternPixel(16 + 31, 16 + 15, 1));
  EXPECT_NE(picture.Pixel(120 + 40, 100 + 30), PatternPixel(16 + 40, 16 + 30, 1));
  EXPECT_EQ(picture.Pixel(120 + 40, 100 + 30), 0u);
  tracker.UndoPrediction(view);
  EXPECT_EQ(picture.Pixel(120 + 40, 100 + 30), PatternPixel(120 + 40, 100 + 30, 9));

  // A skipped visit, then a whole copy 2 s later.
  SetList(tracker, 0, {at_home});
  now += 1000;
  tracker.UpdateCache(view, part, kW, kH, TrackerSide::kPresenter);
  ASSERT_EQ(ActionOf(tracker, 0x100), 0);
  now += 2000;
  tracker.UpdateCache(view, part, kW, kH, TrackerSide::kPresenter);
  ASSERT_EQ(ActionOf(tracker, 0x100), 1);
  tracker.KeepAsPrevious();
  SetList(tracker, 0, {moved});
  tracker.PredictMoves(view, kW, kH, TrackerSide::kPresenter);
  int wrong = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) wrong += picture.Pixel(120 + x, 100 + y) != PatternPixel(16 + x, 16 + y, 1);
  EXPECT_EQ(wrong, 0);
}

// A presenter and an attendee run the same frames; the attendee learns the lists and the
// cache actions only from the packet sections. Their pictures must stay equal.
TEST(WindowCacheRulesTest, AttendeeFollowingTheSectionsKeepsThePresentersPicture) {
  uint32_t now = 100000;
  WindowTracker presenter([&] { return now; }), attendee([&] { return now; });
  DibPicture p(kW, kH), a(kW, kH);
  GdiPicture p_view(p.dc()), a_view(a.dc());
  GrowableBuffer buffer;
  const uint32_t A = 0xA0, B = 0xB0;
  struct Frame {
    const char* name;
    uint32_t foreground;
    std::vector<Win> wins;
    RECT change;           // what this frame's tiles paint, in both pictures
    bool expect_prediction;
  };
  const Frame frames[] = {
      {"key frame", A, {{A, 10, 10, 60, 40, 1}, {B, 40, 30, 80, 60, 1}}, {0, 0, kW, kH}, false},
      {"A changes", A, {{A, 10, 10, 60, 40, 1}, {B, 40, 30, 80, 60, 1}}, {20, 20, 50, 40}, false},
      {"A moves", A, {{A, 150, 100, 60, 40, 1}, {B, 40, 30, 80, 60, 1}}, {0, 0, 0, 0}, true},
      {"B minimised", A, {{A, 150, 100, 60, 40, 1}, {B, -32000, -32000, 80, 60, 2}}, {40, 30, 120, 90}, false},
      {"B restored", A, {{A, 150, 100, 60, 40, 1}, {B, 40, 30, 80, 60, 1}}, {0, 0, 0, 0}, true},
      {"A closed", B, {{B, 40, 30, 80, 60, 1}}, {150, 100, 210, 140}, false},
      {"A back", B, {{A, 150, 100, 60, 40, 1}, {B, 40, 30, 80, 60, 1}}, {0, 0, 0, 0}, false},
  };
  uint8_t seed = 1;
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    const bool key = &f == &frames[0];
    if (key) {
      presenter.Reset();
      attendee.Reset();
      p.Fill(0);
      a.Fill(0);
    }
    SetList(presenter, f.foreground, f.wins);
    PacketWriter writer(buffer);
    writer.Begin(0, 0, nullptr);
    presenter.WriteWindowListSection(writer);
    ASSERT_TRUE(writer.Finish());
    PacketView view;
    ASSERT_TRUE(ParsePacket(writer.data(), writer.size(), &view));
    ASSERT_TRUE(attendee.RebuildCurrent(view.section(kSectionWindowList)));

    if (!key) {
      presenter.PredictMoves(p_view, kW, kH, TrackerSide::kPresenter);
      attendee.PredictMoves(a_view, kW, kH, TrackerSide::kAttendee);
      TestRegion predicted = AsGdi(attendee.predicted());
      RECT box;
      EXPECT_EQ(GetRgnBox(predicted.h, &box) != NULLREGION, f.expect_prediction);
    }
    // The cache learns only from frames that changed something.
    if (!IsRectEmpty(&f.change)) {
      Paint(p, f.change, seed);
      // The attendee's cache takes its copies when due, so it is told before a change.
      attendee.TakeCachedPixelsUnder(
          a_view, {f.change.left, f.change.top, f.change.right, f.change.bottom});
      Paint(a, f.change, seed);
      ++seed;
      const ScreenRegion changed =
          RectRegion(f.change.left, f.change.top, f.change.right, f.change.bottom);
      presenter.UpdateCache(p_view, changed, kW, kH, TrackerSide::kPresenter);
      writer.Begin(0, 0, nullptr);
      presenter.WriteWindowCacheSection(writer);
      if (writer.Finish()) {
        ASSERT_TRUE(ParsePacket(writer.data(), writer.size(), &view));
        ASSERT_TRUE(attendee.ApplyCacheSection(view.section(kSectionWindowCache)));
        attendee.UpdateCache(a_view, changed, kW, kH, TrackerSide::kAttendee);
      }
    }
    for (const WindowRecord& r : attendee.current()) EXPECT_EQ(r.cache_action, 0);
    presenter.KeepAsPrevious();
    attendee.KeepAsPrevious();
    EXPECT_TRUE(p.Bytes() == a.Bytes());
    now += 700;
  }
}

}  // namespace
}  // namespace panecast
