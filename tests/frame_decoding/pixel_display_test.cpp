// The display in memory that the web attendee shows: the presenter's picture as sent,
// with the remote cursor and the masks of application sharing drawn as the library's
// display draws them with GDI, and what went on screen for the page to fetch.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "attendee/cursor_shape.h"
#include "attendee/desktop_decoder.h"
#include "attendee/pixel_display.h"
#include "packet/byte_io.h"
#include "presenter/packet_pieces.h"
#include "scene_presenter.h"

namespace {

using namespace panecast;
using panecast_test::FirstDifference;
using panecast_test::SceneWindow;
using panecast_test::ScenePresenter;
using panecast_test::WindowStyle;

// A surface colour that neither black, white nor its own inverse equals, so each cursor effect is
// visible.
constexpr uint32_t kSurface = 0x00123456u;

// A bottom-up DIB of `rows` (listed top row first) at `depth`, each pixel 0x00RRGGBB.
struct Dib {
  Dib(const std::vector<std::vector<uint32_t>>& rows, int depth) {
    const int w = int(rows[0].size()), h = int(rows.size());
    const size_t row_bytes = DibRowBytes(w, depth);
    bytes.assign(row_bytes * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Bottom-up layout: the first listed row goes to the last buffer row. With h = 4, row y =
        // 0 lands at offset 3 * row_bytes.
        uint8_t* p = bytes.data() + size_t(h - 1 - y) * row_bytes + size_t(x) * (depth / 8);
        const uint32_t v = rows[y][x];
        // Keeps the top five bits of each channel in 5-5-5 form. 0x00F0F4EE gives red 30, green
        // 30, blue 29, stored as 30 << 10 | 30 << 5 | 29.
        if (depth == 16)
          StoreU16(p, uint16_t((v >> 19 & 31) << 10 | (v >> 11 & 31) << 5 | (v >> 3 & 31)));
        else
          for (int b = 0; b < depth / 8; ++b) p[b] = uint8_t(b < 3 ? v >> (8 * b) : 0);
      }
    // image points into this object's bytes, so it is valid only while the Dib lives.
    image = DibImage{bytes.data(), w, h, depth, nullptr};
  }
  std::vector<uint8_t> bytes;
  DibImage image;
};

TEST(CursorShapeTest, ClearsWhereTheMaskIsBlackThenXorsTheImage) {
  // Columns: keep, black, invert, white; near-black and near-white as lossy tiles bring
  // them read as black and white.
  const uint32_t k = 0x00F0F4EEu, o = 0x00201810u;
  // The four rows form one bitmap: the top two are the AND mask, the bottom two the XOR image. Per
  // column, AND 1 with XOR 0 keeps the surface, 0/0 gives black, 1/1 inverts and 0/1 gives white.
  const std::vector<std::vector<uint32_t>> mono = {{k, o, k, o}, {k, o, k, o},   // AND
                                                   {o, o, k, k}, {o, o, k, k}};  // XOR
  const uint32_t inverted = kSurface ^ 0x00FFFFFFu;
  for (int depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    Dib mask(mono, depth);
    CursorShape shape;
    ASSERT_TRUE(shape.Make(mask.image, nullptr));
    EXPECT_EQ(shape.width(), 4);
    // The height is half the bitmap's rows, because the mask holds both halves.
    EXPECT_EQ(shape.height(), 2);
    PixelPicture surface;
    ASSERT_TRUE(surface.Allocate(8, 8));
    surface.Fill({0, 0, 8, 8}, kSurface);
    // Drawn at (2, 3), the shape covers x 2 to 5 and y 3 to 4.
    shape.Draw(surface, 2, 3);
    for (int y = 3; y < 5; ++y) {
      EXPECT_EQ(surface.row(y)[2], kSurface);
      EXPECT_EQ(surface.row(y)[3], 0u);
      EXPECT_EQ(surface.row(y)[4], inverted);
      EXPECT_EQ(surface.row(y)[5], 0x00FFFFFFu);
    }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (y < 3 || y >= 5 || x < 2 || x >= 6) EXPECT_EQ(surface.row(y)[x], kSurface) << x << "," << y;
  }
  // A colour image is XORed on where the mask keeps the surface, put where it clears it.
  Dib mask({{0x00FFFFFF, 0, 0x00FFFFFF, 0}}, 32);
  Dib colour({{0, 0x00FF0000, 0x0000FF00, 0x000000FF}}, 32);
  CursorShape shape;
  ASSERT_TRUE(shape.Make(mask.image, &colour.image));
  PixelPicture surface;
  ASSERT_TRUE(surface.Allocate(4, 1));
  surface.Fill({0, 0, 4, 1}, kSurface);
  shape.Draw(surface, 0, 0);
  EXPECT_EQ(surface.row(0)[0], kSurface);
  EXPECT_EQ(surface.row(0)[1], 0x00FF0000u);
  EXPECT_EQ(surface.row(0)[2], kSurface ^ 0x0000FF00u);
  EXPECT_EQ(surface.row(0)[3], 0x000000FFu);
}

TEST(CursorShapeTest, DrawsOnlyWhatLiesOnTheSurfaceAndRefusesBitmapsThatMakeNoCursor) {
  // Six all-black rows make a 3 x 3 shape that paints black wherever it lands.
  Dib mask({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 32);  // all black
  CursorShape shape;
  ASSERT_TRUE(shape.Make(mask.image, nullptr));
  PixelPicture surface;
  ASSERT_TRUE(surface.Allocate(4, 4));
  // Both positions hang off the surface. (-2, -1) covers only x 0 and y 0 to 1, and (3, 2) only x
  // 3 and y 2 to 3. Nothing outside must change.
  for (const FramePoint at : {FramePoint{-2, -1}, FramePoint{3, 2}}) {
    surface.Fill({0, 0, 4, 4}, kSurface);
    shape.Draw(surface, at.x, at.y);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool under = x >= at.x && x < at.x + 3 && y >= at.y && y < at.y + 3;
        EXPECT_EQ(surface.row(y)[x], under ? 0u : kSurface) << x << "," << y;
      }
  }
  // Each bitmap below must be refused: the mask has an odd row count, the colour image differs in
  // size from the mask, or the image is empty.
  Dib odd({{0, 0}, {0, 0}, {0, 0}}, 32);
  Dib other_size({{0, 0, 0}}, 32);
  Dib one_row({{0, 0}}, 32);
  EXPECT_FALSE(shape.Make(odd.image, nullptr));
  EXPECT_FALSE(shape.Make(one_row.image, &other_size.image));
  EXPECT_FALSE(shape.Make(DibImage{}, nullptr));
}

// Decodes the scene's packets into a display, whole or cut into pieces.
struct Viewer {
  PixelDisplay display;
  DesktopDecoder decoder;
  // The union of every rectangle TakeShown reported, so a test can check that changed pixels were
  // announced.
  ScreenRect shown;  // bounding what went on screen since it was last cleared

  void Take(const ScenePresenter& scene, bool pieces) {
    std::vector<uint8_t> packet = scene.packet_bytes();
    // A packet that would yield fewer than two pieces is applied whole.
    const uint32_t count = pieces ? CountPieces(packet.data(), packet.size()) : 1;
    if (count < 2) return Apply(packet);
    GrowableBuffer piece;
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_TRUE(BuildPiece(packet.data(), packet.size(), i, piece));
      Apply(std::vector<uint8_t>(piece.data(), piece.data() + piece.size()));
    }
  }
  void Apply(std::vector<uint8_t> packet) {
    ASSERT_TRUE(decoder.Apply(display, packet.data(), uint32_t(packet.size())));
    // TakeShown also clears what it reports; the test at the end of each step relies on this.
    const ScreenRect r = display.TakeShown();
    if (r.empty()) return;
    shown = shown.empty() ? r
                          : ScreenRect{std::min(shown.left, r.left), std::min(shown.top, r.top),
                                       std::max(shown.right, r.right),
                                       std::max(shown.bottom, r.bottom)};
  }
};

// A 160 x 96 desktop of two windows, one with text being typed.
void SetDesktop(ScenePresenter& scene) {
  SceneWindow text(0xB2, {60, 20, 150, 80}, 5, WindowStyle::kText);
  text.changing = {10, 30, 60, 50};
  scene.windows() = {text, SceneWindow(0xA1, {8, 8, 90, 70}, 3)};
}

TEST(PixelDisplayTest, ShowsThePresentersScreenAndReportsWhatChanged) {
  const std::vector<std::function<void(ScenePresenter&)>> steps = {
      [](ScenePresenter& s) { ++s.windows()[0].version; },
      [](ScenePresenter& s) { s.windows()[0].rect = {40, 30, 130, 90}; },
      [](ScenePresenter& s) { std::swap(s.windows()[0], s.windows()[1]); },
      [](ScenePresenter& s) { s.windows()[1].minimised = true; },
  };
  struct Case {
    int depth;
    bool pieces, all_once;
  };
  for (const Case& c : {Case{16, false, false}, Case{24, true, false}, Case{32, true, true},
                        Case{32, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.depth << " bits, pieces " << c.pieces << ", all once "
                                    << c.all_once);
    ScenePresenter scene(160, 96, c.depth);
    SetDesktop(scene);
    Viewer viewer;
    // Draw-all-once is exercised only with 32-bit pieces, alongside cases without it.
    viewer.display.set_draw_all_once(c.all_once);
    ASSERT_TRUE(scene.Capture());
    viewer.Take(scene, c.pieces);
    EXPECT_EQ(FirstDifference(viewer.display.display(), scene.reference(), c.depth), "");
    // The key frame reports the whole 160 x 96 frame as shown.
    EXPECT_TRUE(viewer.shown == ScreenRect({0, 0, 160, 96}));
    for (const auto& step : steps) {
      PixelPicture before;
      ASSERT_TRUE(before.Allocate(160, 96));
      // Snapshot of the display before the step, to count which pixels the step changes.
      before.Copy({0, 0, 160, 96}, viewer.display.display(), 0, 0);
      viewer.shown = ScreenRect();
      step(scene);
      ASSERT_TRUE(scene.Capture());
      viewer.Take(scene, c.pieces);
      EXPECT_EQ(FirstDifference(viewer.display.display(), scene.reference(), c.depth), "");
      int changed = 0, outside = 0;
      for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 160; ++x)
          if (before.row(y)[x] != viewer.display.display().row(y)[x]) {
            ++changed;
            // Any pixel that changed but lies outside the union of reported rectangles counts as
            // unreported.
            outside += !viewer.shown.Contains(x, y);
          }
      EXPECT_GT(changed, 0);
      EXPECT_EQ(outside, 0) << "changed pixels not reported as shown";
      EXPECT_TRUE(viewer.display.TakeShown().empty());
    }
  }
}

TEST(PixelDisplayTest, DrawsTheCursorUnlessThisAttendeeControls) {
  ScenePresenter scene(160, 96, 32);
  SetDesktop(scene);
  scene.set_cursor(5, 60, 40);  // hot spot (5, 6), 32 x 32
  // The corner is the position minus the hot spot: (60 - 5, 40 - 6) = (55, 34). A 32-pixel shape
  // ends at (87, 66).
  const ScreenRect box = {55, 34, 87, 66};
  Viewer viewer;
  const uint8_t me[] = {'m', 'e'};
  ASSERT_TRUE(viewer.display.grant().SetOwnId(me, 2));
  ASSERT_TRUE(scene.Capture());
  viewer.Take(scene, false);
  int inside = 0, outside = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 160; ++x)
      if (viewer.display.display().row(y)[x] != scene.reference().row(y)[x])
        ++(box.Contains(x, y) ? inside : outside);
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // Control passes to this attendee: its own pointer shows the cursor instead.
  scene.set_remote_control(RC_CONTROL, "me");
  ASSERT_TRUE(scene.Capture());
  viewer.Take(scene, false);
  EXPECT_TRUE(viewer.display.ControlsPresenter());
  EXPECT_EQ(FirstDifference(viewer.display.display(), scene.reference(), 32), "");
}

TEST(PixelDisplayTest, MasksWhatIsNotShared) {
  ScenePresenter scene(160, 96, 32);
  SceneWindow over(0xB2, {60, 30, 140, 90}, 5);
  SceneWindow shared(0xA1, {10, 10, 100, 70}, 3);
  shared.shared = true;
  scene.windows() = {over, shared};
  scene.set_share_processes(true);
  Viewer viewer;
  ASSERT_TRUE(scene.Capture());
  viewer.Take(scene, false);
  int wrong = 0, green = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 160; ++x) {
      const uint32_t seen = viewer.display.display().row(y)[x];
      uint32_t want;
      // Outside the shared window everything is the plain unshared colour. Where the unshared
      // window covers it, the hatch is drawn. Elsewhere the scene shows through.
      if (!shared.rect.Contains(x, y)) {
        want = PixelDisplay::kUnsharedPixel;
      } else if (over.rect.Contains(x, y)) {
        // Diagonal crosses in 8 x 8 cells from the frame's corner.
        const bool line = x % 8 == y % 8 || x % 8 == 7 - y % 8;
        want = line ? PixelDisplay::kHatchPixel : PixelDisplay::kHatchGapPixel;
        green += line;
      } else {
        want = scene.reference().row(y)[x];
      }
      if (seen != want && wrong++ == 0) ADD_FAILURE() << "first wrong pixel " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(green, 0);
}

TEST(PixelDisplayTest, KeepsABoundedNumberOfCursorShapes) {
  PixelDisplay display;
  ASSERT_TRUE(display.BeginKeyFrame(16, 16));
  Dib mask({{0}, {0}}, 32);
  FramePoint hot;
  // One shape more than the limit, so the oldest, id 1, must be dropped. The hot spot x = id % 7
  // tells the kept shapes apart.
  const uint32_t shapes = uint32_t(PixelDisplay::kMaxCursorShapes) + 1;
  for (uint32_t id = 1; id <= shapes; ++id)
    ASSERT_TRUE(display.AddCursor(id, FramePoint{int32_t(id % 7), 0}, mask.image, nullptr, &hot));
  EXPECT_FALSE(display.UseCursor(1, &hot));
  for (uint32_t id = 2; id <= shapes; ++id) {
    ASSERT_TRUE(display.UseCursor(id, &hot)) << id;
    EXPECT_EQ(hot.x, int32_t(id % 7));
  }
  // A key frame forgets all shapes, even the newest.
  display.BeginKeyFrame(16, 16);
  EXPECT_FALSE(display.UseCursor(shapes, &hot));
}

TEST(PixelDisplayTest, ReadsPixelsAsRgbaAtTheirPlaces) {
  PixelDisplay display;
  ASSERT_TRUE(display.BeginKeyFrame(3, 2));
  PixelPicture& pixels = *display.DisplayPixels();
  pixels.row(1)[1] = 0x00112233u;
  pixels.row(1)[2] = 0x00AABBCCu;
  std::vector<uint8_t> rgba(3 * 2 * 4, 0x77);
  // The rectangle covers x 1 to 2 on row 1 and is written at its own place in a 12-byte stride. It
  // starts at offset 12 + 4 = 16. Pixel 0x00112233 becomes bytes 11 22 33 with alpha FF, and every
  // byte outside the rectangle stays 0x77.
  display.ReadRgba({1, 1, 3, 2}, rgba.data(), 3 * 4);
  const std::vector<uint8_t> want = {
      0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77,
      0x77, 0x77, 0x77, 0x77, 0x11, 0x22, 0x33, 0xFF, 0xAA, 0xBB, 0xCC, 0xFF};
  EXPECT_EQ(rgba, want);
}

}  // namespace
