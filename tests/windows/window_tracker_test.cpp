// The window tracker over real windows under Wine: what Enumerate lists, and the region
// queries built on the list.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "child_process.h"
#include "test_files.h"
#include "test_window.h"
#include "tracker_fixtures.h"
#include "windows/window_tracker.h"

namespace panecast {
namespace {

using panecast_test::AsGdi;
using panecast_test::PatternWindow;
using panecast_test::PumpMessages;
using panecast_test::TestRegion;

uint32_t IdOf(HWND w) { return uint32_t(reinterpret_cast<uintptr_t>(w)); }

// Position of `id` in the list, or -1.
int IndexOf(const WindowList& list, uint32_t id) {
  int i = 0;
  for (const WindowRecord& r : list) {
    if (r.window_id == id) return i;
    ++i;
  }
  return -1;
}

class WindowTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w_ = GetSystemMetrics(SM_CXSCREEN);
    h_ = GetSystemMetrics(SM_CYSCREEN);
  }
  // True when `region` holds exactly the pixels of the rectangles given.
  static bool RegionIs(const ScreenRegion& region, std::initializer_list<RECT> rects) {
    TestRegion expected, part;
    for (const RECT& r : rects) {
      SetRectRgn(part.h, r.left, r.top, r.right, r.bottom);
      CombineRgn(expected.h, expected.h, part.h, RGN_OR);
    }
    return EqualRgn(AsGdi(region).h, expected.h);
  }

  WindowTracker tracker_;
  int w_ = 0, h_ = 0;
};

TEST_F(WindowTrackerTest, EnumerateListsWhatIsShownWithItsShape) {
  PatternWindow plain(100, 100, 200, 150, 1);
  PatternWindow shaped(150, 120, 120, 90, 2, 0, WS_POPUP | WS_VISIBLE,
                       CreateEllipticRgn(0, 0, 120, 90));
  PatternWindow transparent(50, 50, 300, 300, 3, WS_EX_TRANSPARENT);
  PatternWindow hidden(60, 60, 100, 100, 4, 0, WS_POPUP);
  PatternWindow minimised(400, 100, 160, 120, 5, 0, WS_POPUP);
  ShowWindow(minimised.hwnd(), SW_SHOWMINNOACTIVE);
  PumpMessages(150);

  const uint32_t pid = GetCurrentProcessId();
  tracker_.SetSharedProcesses(&pid, 1);
  ASSERT_TRUE(tracker_.Enumerate());
  const WindowList& list = tracker_.current();
  EXPECT_EQ(list.foreground(), IdOf(GetForegroundWindow()));
  EXPECT_EQ(IndexOf(list, transparent.id()), -1);
  EXPECT_EQ(IndexOf(list, hidden.id()), -1);

  // Z order as the system reports it: the later window is above the earlier one.
  ASSERT_NE(IndexOf(list, plain.id()), -1);
  ASSERT_NE(IndexOf(list, shaped.id()), -1);
  EXPECT_LT(IndexOf(list, shaped.id()), IndexOf(list, plain.id()));

  WindowRecord r;
  ASSERT_TRUE(list.Find(plain.id(), &r));
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.width, 200);
  EXPECT_EQ(r.height, 150);
  EXPECT_EQ(r.shape_count, 0u);
  EXPECT_EQ(r.show_state, 1);
  EXPECT_EQ(r.process_match, 0xFFFFFFFFu);

  // The window region, moved to the screen: rectangles inside the window, whose union is
  // the ellipse.
  ASSERT_TRUE(list.Find(shaped.id(), &r));
  ASSERT_GT(r.shape_count, 1u);
  EXPECT_EQ(r.shape_bytes, 16 * r.shape_count);
  TestRegion ellipse, union_of_rects, part;
  GetWindowRgn(shaped.hwnd(), ellipse.h);
  OffsetRgn(ellipse.h, 150, 120);
  for (uint32_t i = 0; i < r.shape_count; ++i) {
    const ScreenRect s = r.ShapeRectAt(i);
    EXPECT_TRUE(s.left >= 150 && s.top >= 120 && s.right <= 270 && s.bottom <= 210);
    SetRectRgn(part.h, s.left, s.top, s.right, s.bottom);
    CombineRgn(union_of_rects.h, union_of_rects.h, part.h, RGN_OR);
  }
  EXPECT_TRUE(EqualRgn(union_of_rects.h, ellipse.h));

  // Minimised: listed with show state 2 at the rectangle the system gives it.
  ASSERT_TRUE(list.Find(minimised.id(), &r));
  EXPECT_EQ(r.show_state, 2);
  RECT iconic;
  GetWindowRect(minimised.hwnd(), &iconic);
  EXPECT_EQ(r.left, iconic.left);
  EXPECT_EQ(r.top, iconic.top);

  // The same desktop enumerated again gives an equal list.
  ASSERT_TRUE(tracker_.KeepAsPrevious());
  ASSERT_TRUE(tracker_.Enumerate());
  EXPECT_TRUE(tracker_.ListsEqual());
  SetWindowPos(plain.hwnd(), nullptr, 101, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(tracker_.Enumerate());
  EXPECT_FALSE(tracker_.ListsEqual());

  // Without shared processes nothing matches.
  tracker_.Reset();
  EXPECT_FALSE(tracker_.ListsEqual());
  ASSERT_TRUE(tracker_.Enumerate());
  for (const WindowRecord& any : tracker_.current()) EXPECT_EQ(any.process_match, 0u);
}

TEST_F(WindowTrackerTest, VisibleRegionRemovesWindowsAboveAndClipsToTheScreen) {
  PatternWindow below(-50, 100, 250, 150, 1);     // partly off the screen's left edge
  PatternWindow above(100, 150, 200, 200, 2);
  PatternWindow round(0, 300, 100, 100, 3, 0, WS_POPUP | WS_VISIBLE,
                      CreateEllipticRgn(0, 0, 100, 100));  // a circle apart
  PatternWindow ghost(0, 0, 400, 400, 4, WS_EX_TRANSPARENT);  // never occludes
  PumpMessages(150);
  ASSERT_TRUE(tracker_.Enumerate());
  const WindowList& list = tracker_.current();

  ScreenRegion out;
  ASSERT_TRUE(tracker_.VisibleRegion(below.id(), list, w_, h_, &out));
  EXPECT_TRUE(RegionIs(out, {{0, 100, 100, 250}, {100, 100, 200, 150}}));
  ASSERT_TRUE(tracker_.VisibleRegion(above.id(), list, w_, h_, &out));
  EXPECT_TRUE(RegionIs(out, {{100, 150, 300, 350}}));
  ASSERT_TRUE(tracker_.ClippedShape(below.id(), list, w_, h_, &out));
  EXPECT_TRUE(RegionIs(out, {{0, 100, 200, 250}}));

  // A window not in the list has nothing visible.
  EXPECT_FALSE(tracker_.VisibleRegion(ghost.id(), list, w_, h_, &out));
  EXPECT_FALSE(tracker_.ClippedShape(ghost.id(), list, w_, h_, &out));
  EXPECT_TRUE(RegionIs(out, {}));

  // Points: the overlap belongs to the upper window, the circle's corner to nobody.
  EXPECT_EQ(tracker_.WindowAt(150, 200, list), above.id());
  EXPECT_EQ(tracker_.WindowAt(10, 110, list), below.id());
  EXPECT_EQ(tracker_.WindowAt(50, 350, list), round.id());
  EXPECT_NE(tracker_.WindowAt(2, 302, list), round.id());
}

TEST_F(WindowTrackerTest, ShapedWindowOnlyHidesWhatItsShapeCovers) {
  PatternWindow below(100, 100, 200, 200, 1);
  PatternWindow round(150, 150, 100, 100, 2, 0, WS_POPUP | WS_VISIBLE,
                      CreateEllipticRgn(0, 0, 100, 100));
  PumpMessages(150);
  ASSERT_TRUE(tracker_.Enumerate());
  ScreenRegion visible;
  TestRegion expected, hole;
  ASSERT_TRUE(tracker_.VisibleRegion(below.id(), tracker_.current(), w_, h_, &visible));
  SetRectRgn(expected.h, 100, 100, 300, 300);
  GetWindowRgn(round.hwnd(), hole.h);
  OffsetRgn(hole.h, 150, 150);
  CombineRgn(expected.h, expected.h, hole.h, RGN_DIFF);
  TestRegion out = AsGdi(visible);
  EXPECT_TRUE(EqualRgn(out.h, expected.h));
  EXPECT_TRUE(PtInRegion(out.h, 151, 151));   // outside the circle, inside its rectangle
  EXPECT_FALSE(PtInRegion(out.h, 200, 200));  // the circle's middle
}

TEST_F(WindowTrackerTest, LiveVisibleRegionUsesTheLiveWindowAtItsTopWindowsPlace) {
  PatternWindow parent(100, 100, 300, 200, 1);
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 20, 30, 100, 50,
                               parent.hwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
  PatternWindow above(180, 100, 100, 100, 2);
  PumpMessages(150);
  ASSERT_TRUE(tracker_.Enumerate());
  ScreenRegion out;
  ASSERT_TRUE(
      tracker_.LiveVisibleRegion(parent.id(), IdOf(child), tracker_.current(), w_, h_, &out));
  EXPECT_TRUE(RegionIs(out, {{120, 130, 180, 180}}));
  // Stopping at a window that is not listed gives nothing.
  EXPECT_FALSE(
      tracker_.LiveVisibleRegion(IdOf(child), IdOf(child), tracker_.current(), w_, h_, &out));
  DestroyWindow(child);
}

// The tracker's shared area with a window of a second process over one of ours.
TEST_F(WindowTrackerTest, SharedAreaHoldsTheVisiblePartsOfSharedProcessesWindows) {
  PatternWindow ours(100, 100, 300, 200, 1);
  PumpMessages(150);
  const panecast_test::ChildProcess owner(
      "\"" + (panecast_test::ProgramFolder() / "window_owner_helper.exe").string() +
      "\" 300 150 200 100");
  ASSERT_TRUE(owner.started());
  HWND theirs = nullptr;
  for (int i = 0; i < 100 && !theirs; ++i) {
    PumpMessages(50);
    theirs = FindWindowA("PanecastWindowOwnerHelper", nullptr);
  }
  ASSERT_NE(theirs, nullptr);
  PumpMessages(150);

  const uint32_t our_pid = GetCurrentProcessId(), their_pid = owner.process_id();
  ScreenRegion area;
  tracker_.SetSharedProcesses(&our_pid, 1);
  ASSERT_TRUE(tracker_.Enumerate());
  ASSERT_LT(IndexOf(tracker_.current(), IdOf(theirs)), IndexOf(tracker_.current(), ours.id()));
  WindowRecord r;
  ASSERT_TRUE(tracker_.current().Find(IdOf(theirs), &r));
  EXPECT_EQ(r.process_match, 0u);
  ASSERT_TRUE(tracker_.SharedArea(w_, h_, &area));
  // Their window cuts a hole into ours.
  EXPECT_TRUE(RegionIs(area, {{100, 100, 400, 150}, {100, 150, 300, 250}, {100, 250, 400, 300}}));

  tracker_.Reset();
  tracker_.SetSharedProcesses(&their_pid, 1);
  ASSERT_TRUE(tracker_.Enumerate());
  ASSERT_TRUE(tracker_.SharedArea(w_, h_, &area));
  EXPECT_TRUE(RegionIs(area, {{300, 150, 500, 250}}));

  tracker_.Reset();
  ASSERT_TRUE(tracker_.Enumerate());
  EXPECT_FALSE(tracker_.SharedArea(w_, h_, &area));

  PostMessageA(theirs, WM_CLOSE, 0, 0);
  EXPECT_TRUE(owner.WaitForExit(10000));
}

}  // namespace
}  // namespace panecast
