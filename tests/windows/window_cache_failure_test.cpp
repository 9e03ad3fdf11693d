// The presenter's window cache when its pictures cannot be had: the presenter still
// predicts what the attendees predict, and says so when it cannot keep in step with them,
// so that the capture can start the attendees afresh.
#include <gtest/gtest.h>

#include <memory>

#include "scene_presenter.h"
#include "windows/pixel_picture.h"
#include "windows/window_tracker.h"

namespace panecast {
namespace {

constexpr int kW = 256, kH = 192;
constexpr uint32_t kWindow = 0x100;

// A picture whose companions (the cache and backup pictures) cannot be had while
// `refuse` is set, as when memory runs out.
class PictureShortOfMemory : public PixelPicture {
 public:
  bool refuse = false;
  std::unique_ptr<Picture> MakeCompanion(int width, int height, bool black) const override {
    return refuse ? nullptr : PixelPicture::MakeCompanion(width, height, black);
  }
};

void ListWith(WindowList* list, const ScreenRect& window) {
  list->Clear(0);
  WindowRecord r;
  r.window_id = kWindow;
  r.show_state = kShownNormal;
  r.left = window.left;
  r.top = window.top;
  r.width = window.right - window.left;
  r.height = window.bottom - window.top;
  ASSERT_TRUE(list->Append(r, nullptr, 0));
}

void Paint(PixelPicture& picture, const ScreenRect& rect, uint32_t seed) {
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x)
      picture.row(y)[x] = (uint32_t(x * 7 + y * 13) * seed) & 0x00FFFFFFu;
}

std::string Difference(const PixelPicture& a, const PixelPicture& b) {
  return panecast_test::FirstDifference(a, b, 32);
}

constexpr ScreenRect kHome = {16, 16, 80, 64};
constexpr ScreenRect kMoved = {120, 100, 184, 148};

// A presenter and an attendee after a frame that showed the window at kHome, each with
// its picture and its cache of the window, equal on both sides.
struct PresenterAndAttendee {
  PresenterAndAttendee() {
    all.SetRect({0, 0, kW, kH});
    EXPECT_TRUE(presenter_picture.Allocate(kW, kH));
    EXPECT_TRUE(attendee_picture.Allocate(kW, kH));
    Paint(presenter_picture, kHome, 3);
    Paint(attendee_picture, kHome, 3);
    ListWith(&list, kHome);
    EXPECT_TRUE(presenter.SetCurrent(list));
    EXPECT_TRUE(presenter.UpdateCache(presenter_picture, all, kW, kH, TrackerSide::kPresenter));
    // The attendee follows the presenter's cache actions.
    EXPECT_TRUE(attendee.SetCurrent(presenter.current()));
    EXPECT_TRUE(attendee.UpdateCache(attendee_picture, all, kW, kH, TrackerSide::kAttendee));
    EXPECT_TRUE(presenter.KeepAsPrevious());
    EXPECT_TRUE(attendee.KeepAsPrevious());
  }

  uint32_t now = 100000;
  WindowTracker presenter{[this] { return now; }};
  WindowTracker attendee;
  PictureShortOfMemory presenter_picture;
  PixelPicture attendee_picture;
  WindowList list;
  ScreenRegion all;
};

TEST(CacheShortOfMemory, WithoutABackupThePresenterPredictsAsTheAttendeeAndCannotUndo) {
  for (bool backup : {true, false}) {
    SCOPED_TRACE(backup ? "with a backup" : "without a backup");
    PresenterAndAttendee s;
    ASSERT_EQ(Difference(s.presenter_picture, s.attendee_picture), "");
    ListWith(&s.list, kMoved);
    ASSERT_TRUE(s.presenter.SetCurrent(s.list));
    ASSERT_TRUE(s.attendee.SetCurrent(s.list));
    s.presenter_picture.refuse = !backup;
    s.presenter.PredictMoves(s.presenter_picture, kW, kH, TrackerSide::kPresenter);
    s.attendee.PredictMoves(s.attendee_picture, kW, kH, TrackerSide::kAttendee);
    EXPECT_FALSE(s.presenter.predicted().empty()) << "the move is predicted";
    EXPECT_EQ(Difference(s.presenter_picture, s.attendee_picture), "");
    EXPECT_EQ(s.presenter.UndoPrediction(s.presenter_picture), backup);
  }
}

TEST(CacheShortOfMemory, ACachePictureThatCannotBeMadeIsReported) {
  struct Case {
    const char* what;
    ScreenRect window;
    bool refuse;
    bool reported_whole;
  };
  const Case cases[] = {
      {"made", kMoved, false, true},
      {"refused", kMoved, true, false},
      // Beyond the cache budget no side makes it: nothing is missing.
      {"over the budget", {0, 0, 16 * kW + 1, kH}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t now = 100000;
    WindowTracker presenter([&] { return now; });
    PictureShortOfMemory picture;
    ASSERT_TRUE(picture.Allocate(kW, kH));
    WindowList list;
    ListWith(&list, c.window);
    ASSERT_TRUE(presenter.SetCurrent(list));
    ScreenRegion all;
    all.SetRect({0, 0, kW, kH});
    picture.refuse = c.refuse;
    EXPECT_EQ(presenter.UpdateCache(picture, all, kW, kH, TrackerSide::kPresenter),
              c.reported_whole);
  }
}

}  // namespace
}  // namespace panecast
