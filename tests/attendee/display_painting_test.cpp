// What ShowDesktop puts on the client's window, through panecast.dll, with packets made
// here so that every pixel is known: the masks of application sharing, a split frame put
// on screen piece by piece or all at once, and a packet that carries only the cursor.
//
// Before the packet under test the window is covered with a marker colour, without
// invalidating it: whatever shows afterwards, ShowDesktop painted.
#include <gtest/gtest.h>

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client_window.h"
#include "packet/growable_buffer.h"
#include "packet/packet_writer.h"
#include "panecast_binding.h"
#include "presenter/packet_pieces.h"

namespace {

using attendee_test::ClientWindow;

// The frame is the window's size, so frame point (x, y) shows at client point (x, y).
// Its bands are 160 / 16 = 10 rows high.
constexpr int kWidth = 200, kHeight = 160;
constexpr COLORREF kUnshared = 0xA56E3A;
constexpr COLORREF kHatch = RGB(0, 255, 0);
constexpr COLORREF kHatchGap = RGB(255, 255, 255);  // the device contexts' background colour
constexpr COLORREF kMarker = RGB(255, 0, 255);
constexpr COLORREF kNew = RGB(250, 250, 40);
constexpr COLORREF kCursorRed = RGB(255, 0, 0);

// Every pixel of the presenter's picture tells where it is, and none is a colour above.
COLORREF Picture(int x, int y) { return RGB(x, y, 0x40); }
COLORREF NewContent(int, int) { return kNew; }

bool Inside(const RECT& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

struct ListedWindow {
  uint32_t id;
  bool shared;
  RECT rect;
  std::vector<panecast::ShapeRect> shape;  // empty: the rectangle

  bool Contains(int x, int y) const {
    if (shape.empty()) return Inside(rect, x, y);
    for (const panecast::ShapeRect& s : shape)
      if (Inside(RECT{s.left, s.top, s.right, s.bottom}, x, y)) return true;
    return false;
  }
};

// One packet, section by section, as the presenter writes them. Tiles are coded zlib at
// 32 bits: they carry the pixels themselves, not differences.
class PacketMaker {
 public:
  // A key frame of the frame's size when `app_share` is given, else a difference frame.
  PacketMaker(uint32_t frame_seq, const uint32_t* app_share) {
    panecast::KeyFrameFields key;
    if (app_share) {
      key.app_share = *app_share;
      key.screen_width = kWidth;
      key.screen_height = kHeight;
    }
    writer_.Begin(frame_seq, 0, app_share ? &key : nullptr);
  }

  // Window entries topmost first, each with its region record.
  void Windows(const std::vector<ListedWindow>& windows) {
    writer_.BeginWindowList(windows.empty() ? 0 : windows.front().id);
    for (const ListedWindow& w : windows)
      writer_.AddWindowEntry(w.id, w.shared, panecast::kShownNormal, int16_t(w.rect.left),
                             int16_t(w.rect.top));
    for (const ListedWindow& w : windows)
      writer_.AddRegionRecord(w.id, uint16_t(w.rect.right - w.rect.left),
                              uint16_t(w.rect.bottom - w.rect.top), w.shape.data(),
                              uint16_t(w.shape.size()));
  }

  void Tile(uint8_t band, const RECT& r, COLORREF (*colour)(int, int)) {
    if (!tiles_open_) writer_.BeginTiles();
    tiles_open_ = true;
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<uint8_t> pixels =
        Bitmap(w, h, [&](int x, int y) { return colour(r.left + x, r.top + y); });
    panecast::TileHeader t;
    t.band = band;
    t.format = panecast::FormatByte(32, panecast::kCodingZlib);
    t.x = uint16_t(r.left);
    t.y = uint16_t(r.top);
    t.width = uint16_t(w);
    t.height = uint16_t(h);
    uLongf length = compressBound(uLong(pixels.size()));
    uint8_t* room = writer_.BeginTile(t, length);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(compress2(room, &length, pixels.data(), uLong(pixels.size()), 6), Z_OK);
    writer_.EndTile(length);
  }

  // The cursor at `at`; with its shape (a red 32 x 32 square, hot spot (5, 3)) or, for a
  // shape sent before, only its identifier.
  void Cursor(uint32_t id, POINT at, bool with_shape) {
    panecast::CursorHead head;
    head.cursor_id = id;
    head.x = uint16_t(at.x);
    head.y = uint16_t(at.y);
    std::vector<uint8_t> mask, colour;
    if (with_shape) {
      head.flags |=
          panecast::kCursorHasShape | panecast::kCursorHasMask | panecast::kCursorHasColour;
      head.hot_x = kCursorHot.x;
      head.hot_y = kCursorHot.y;
      head.mask_width = head.mask_height = head.colour_width = head.colour_height = 32;
      head.format = panecast::FormatByte(32, panecast::kCodingZlib);
      mask = Compressed(Bitmap(32, 32, [](int, int) { return RGB(0, 0, 0); }));  // all drawn
      colour = Compressed(Bitmap(32, 32, [](int, int) { return kCursorRed; }));
      head.mask_length = uint16_t(mask.size());
      head.colour_length = uint16_t(colour.size());
    }
    writer_.AddCursor(head, mask.data(), colour.data());
  }

  std::vector<uint8_t> Finish() {
    EXPECT_TRUE(writer_.Finish());
    return std::vector<uint8_t>(writer_.data(), writer_.data() + writer_.size());
  }

  static constexpr POINT kCursorHot = {5, 3};

 private:
  // A bottom-up 32-bit DIB of w x h whose pixel (x, y) from the top-left is colour(x, y).
  static std::vector<uint8_t> Bitmap(int w, int h,
                                     const std::function<COLORREF(int, int)>& colour) {
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (int row = 0; row < h; ++row)
      for (int x = 0; x < w; ++x) {
        const COLORREF c = colour(x, h - 1 - row);
        uint8_t* p = &pixels[(size_t(row) * w + x) * 4];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      }
    return pixels;
  }
  static std::vector<uint8_t> Compressed(const std::vector<uint8_t>& raw) {
    uLongf length = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(length);
    compress2(out.data(), &length, raw.data(), uLong(raw.size()), 6);
    out.resize(length);
    return out;
  }

  panecast::GrowableBuffer buffer_{64 * 1024};
  panecast::PacketWriter writer_{buffer_};
  bool tiles_open_ = false;
};

constexpr RECT kFrame = {0, 0, kWidth, kHeight};

std::vector<uint8_t> KeyFrame(uint32_t app_share, const std::vector<ListedWindow>& windows) {
  PacketMaker p(0, &app_share);
  p.Windows(windows);
  p.Tile(0, kFrame, Picture);
  return p.Finish();
}

class DisplayPaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dll.Load()) << "missing exports: " << dll.missing;
    window = std::make_unique<ClientWindow>(40, 40, kWidth, kHeight);
    StartAttendee(false);
  }
  void TearDown() override {
    if (dll.DestroyAttendee) dll.DestroyAttendee();
    window.reset();
    dll.Unload();
  }

  void StartAttendee(bool draw_all_once) {
    ASSERT_NE(dll.InitializeAttendee(), nullptr);
    dll.SetDisplayWnd(window->hwnd());
    dll.SetDrawAllPacketOnce(draw_all_once);
  }
  void Show(std::vector<uint8_t> packet) {
    ASSERT_TRUE(dll.ShowDesktop(packet.data(), uint32_t(packet.size())));
  }
  // Covers the client area with the marker, leaving nothing to repaint.
  void Mark() {
    UpdateWindow(window->hwnd());
    attendee_test::PumpMessages();
    HDC dc = GetDC(window->hwnd());
    HBRUSH marker = CreateSolidBrush(kMarker);
    FillRect(dc, &kFrame, marker);
    DeleteObject(marker);
    ReleaseDC(window->hwnd(), dc);
    GdiFlush();
  }
  // Empty when every client pixel is `expected(x, y)`, else how many differ and the first.
  std::string Differences(const std::function<COLORREF(int, int)>& expected) {
    const std::vector<COLORREF> pixels = window->Capture();
    int wrong = 0;
    char first[120] = {};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF seen = pixels[size_t(y) * kWidth + x], want = expected(x, y);
        if (seen != want && wrong++ == 0)
          std::snprintf(first, sizeof(first), "(%d, %d) shows 0x%06lx, expected 0x%06lx", x, y,
                        static_cast<unsigned long>(seen), static_cast<unsigned long>(want));
      }
    return wrong ? std::to_string(wrong) + " pixels differ, first " + first : "";
  }

  PanecastDll dll;
  std::unique_ptr<ClientWindow> window;
};

// What a pixel of an application-shared frame must show.
enum class Mask { kPicture, kPlain, kHatched };

// Masks, on the window as the packet arrives and again when the window repaints from the
// display surface: plain 0xA56E3A outside every shared window, green cross-hatch where a
// shared window lies under another one, the picture where a shared window shows.
TEST_F(DisplayPaintingTest, ApplicationSharingMasksWhatIsNotShared) {
  const ListedWindow over = {2, false, {60, 30, 140, 80}, {}};
  const ListedWindow shared = {1, true, {20, 20, 120, 100}, {}};
  // Shaped: an L inside its rectangle; the rest of the rectangle is not shared.
  const ListedWindow shaped = {
      3, true, {130, 100, 190, 150}, {{130, 100, 190, 120}, {130, 120, 150, 150}}};
  struct Case {
    const char* what;
    uint32_t app_share;
    std::vector<ListedWindow> windows;
    std::function<Mask(int, int)> mask;
  };
  const Case cases[] = {
      {"selected processes", panecast::kAppShareOn, {over, shared, shaped},
       [&](int x, int y) {
         const bool in_shared = shared.Contains(x, y) || shaped.Contains(x, y);
         if (!in_shared) return Mask::kPlain;
         return over.Contains(x, y) ? Mask::kHatched : Mask::kPicture;
       }},
      {"no shared window listed", panecast::kAppShareOn, {over},
       [](int, int) { return Mask::kPlain; }},
      {"the whole screen", 0, {over, shared, shaped}, [](int, int) { return Mask::kPicture; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartAttendee(false);
    Mark();
    Show(KeyFrame(c.app_share, c.windows));
    for (const char* when : {"as the packet arrives", "after a repaint"}) {
      SCOPED_TRACE(when);
      const std::vector<COLORREF> pixels = window->Capture();
      int wrong = 0, hatched = 0, green = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const COLORREF seen = pixels[size_t(y) * kWidth + x];
          bool right = false;
          switch (c.mask(x, y)) {
            case Mask::kPicture: right = seen == Picture(x, y); break;
            case Mask::kPlain: right = seen == kUnshared; break;
            case Mask::kHatched:
              ++hatched;
              green += seen == kHatch;
              // Green lines on the background, in a pattern that repeats every 8 pixels.
              right = (seen == kHatch || seen == kHatchGap) &&
                      (x + 8 >= kWidth || c.mask(x + 8, y) != Mask::kHatched ||
                       seen == pixels[size_t(y) * kWidth + x + 8]);
              break;
          }
          if (!right && wrong++ == 0)
            ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << "): 0x" << std::hex << seen;
        }
      EXPECT_EQ(wrong, 0);
      // Diagonal crosses in 8 x 8 cells: two pixels of every eight in a row are green.
      if (hatched) {
        EXPECT_GT(green * 10, hatched * 2) << green << " green of " << hatched << " hatched";
        EXPECT_LT(green * 10, hatched * 3) << green << " green of " << hatched << " hatched";
      }
      InvalidateRect(window->hwnd(), nullptr, FALSE);
    }
  }
}

// A frame split into three pieces, with tiles in bands 2, 7 and 12. Each piece puts on
// screen only its rows: from the end of the band before it down to the end of its own
// band (the last piece to the frame's bottom), so the part of the first tile that
// reaches into band 3 never shows. Drawn all at once, nothing shows until the last piece,
// which shows the union of the three.
TEST_F(DisplayPaintingTest, SplitFrameShowsPieceByPieceOrAllAtOnce) {
  const RECT tiles[] = {{10, 20, 60, 35}, {80, 70, 140, 80}, {150, 120, 190, 130}};
  const uint8_t bands[] = {2, 7, 12};
  PacketMaker difference(1, nullptr);
  for (int i = 0; i < 3; ++i) difference.Tile(bands[i], tiles[i], NewContent);
  const std::vector<uint8_t> packet = difference.Finish();
  ASSERT_EQ(panecast::CountPieces(packet.data(), packet.size()), 3u);

  const RECT first_shown = {10, 20, 60, 30};  // the first tile within rows 0 .. 30
  const RECT* shown_piece_by_piece[3][3] = {
      {&first_shown}, {&first_shown, &tiles[1]}, {&first_shown, &tiles[1], &tiles[2]}};
  const RECT* shown_at_once[3][3] = {{}, {}, {&first_shown, &tiles[1], &tiles[2]}};
  for (bool at_once : {false, true}) {
    SCOPED_TRACE(at_once ? "drawn all at once" : "piece by piece");
    StartAttendee(at_once);
    Show(KeyFrame(0, {}));
    Mark();
    for (uint32_t i = 0; i < 3; ++i) {
      panecast::GrowableBuffer piece(64 * 1024);
      ASSERT_TRUE(panecast::BuildPiece(packet.data(), packet.size(), i, piece));
      Show(std::vector<uint8_t>(piece.data(), piece.data() + piece.size()));
      const auto& shown = at_once ? shown_at_once[i] : shown_piece_by_piece[i];
      EXPECT_EQ(Differences([&](int x, int y) {
                  for (const RECT* r : shown)
                    if (r && Inside(*r, x, y)) return kNew;
                  return kMarker;
                }),
                "")
          << "after piece " << i;
    }
  }
}

// With the whole screen shared and no window moved, a packet that carries only the cursor
// repaints exactly the 64 x 64 box where the cursor was drawn, which erases it, and the
// box where it is drawn now, with the shape it had under the same identifier.
TEST_F(DisplayPaintingTest, CursorOnlyPacketRepaintsTheOldAndTheNewCursorBox) {
  Show(KeyFrame(0, {}));
  PacketMaker with_shape(1, nullptr);
  with_shape.Cursor(7, {35, 43}, true);
  Show(with_shape.Finish());
  const RECT old_box = {30, 40, 94, 104};  // the cursor position minus its hot spot (5, 3)
  const RECT old_cursor = {30, 40, 62, 72};
  EXPECT_EQ(Differences([&](int x, int y) {
              return Inside(old_cursor, x, y) ? kCursorRed : Picture(x, y);
            }),
            "")
      << "the cursor drawn over the picture";

  Mark();
  PacketMaker cursor_only(2, nullptr);
  cursor_only.Cursor(7, {105, 93}, false);
  Show(cursor_only.Finish());
  const RECT new_box = {100, 90, 164, 154};
  const RECT new_cursor = {100, 90, 132, 122};
  EXPECT_EQ(Differences([&](int x, int y) {
              if (Inside(new_cursor, x, y)) return kCursorRed;
              if (Inside(old_box, x, y) || Inside(new_box, x, y)) return Picture(x, y);
              return kMarker;
            }),
            "");
}

// A cursor section naming an identifier the attendee has no shape for, and carrying none,
// erases the cursor drawn before and draws nothing: not the shape before at the new place.
TEST_F(DisplayPaintingTest, UnknownCursorWithoutAShapeErasesTheCursorAndDrawsNone) {
  Show(KeyFrame(0, {}));
  PacketMaker with_shape(1, nullptr);
  with_shape.Cursor(7, {35, 43}, true);
  Show(with_shape.Finish());
  const RECT old_box = {30, 40, 94, 104};
  const RECT old_cursor = {30, 40, 62, 72};
  ASSERT_EQ(Differences([&](int x, int y) {
              return Inside(old_cursor, x, y) ? kCursorRed : Picture(x, y);
            }),
            "");

  Mark();
  PacketMaker unknown(2, nullptr);
  unknown.Cursor(8, {105, 93}, false);
  Show(unknown.Finish());
  EXPECT_EQ(Differences([&](int x, int y) {
              return Inside(old_box, x, y) ? Picture(x, y) : kMarker;
            }),
            "");
}

}  // namespace
