// Screen capture end to end against a real (Xvfb) screen: key frames, difference frames,
// the cursor, and an independent decoder showing that the packets turn a picture that
// follows them into exactly the presenter's reference image.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foreign_window.h"
#include "packet/packet_reader.h"
#include "packet/tile_decoder.h"
#include "presenter/presenter.h"
#include "test_window.h"

namespace panecast {
namespace {

using panecast_test::PumpMessages;
using panecast_test::TestWindow;

// A picture of the screen at one depth that follows the packets, as an attendee's does.
class FollowingPicture {
 public:
  void Apply(const uint8_t* packet, size_t length) {
    std::vector<uint8_t> copy(packet, packet + length);
    PacketView v;
    ASSERT_TRUE(ParsePacket(copy.data(), copy.size(), &v));
    if (v.key_frame) {
      // Both pictures are black when a key frame begins.
      width_ = v.key.screen_width;
      height_ = v.key.screen_height;
      depth_ = 0;
    }
    if (!v.section(kSectionTiles)) return;
    TileReader tiles(v.section(kSectionTiles));
    TileHeader h;
    const uint8_t* data;
    while (tiles.Next(&h, &data)) {
      int depth = DepthFromCode(FormatDepthCode(h.format));
      ASSERT_NE(depth, 0);
      if (depth != depth_) Reset(depth);
      std::vector<uint8_t> pixels(DecodedTileSize(h.width, h.height, depth));
      ASSERT_EQ(decoder_.Decode(FormatCoding(h.format), data, h.data_length, h.width, h.height,
                                depth, pixels.data(), pixels.size()),
                TileDecodeResult::kOk);
      const size_t bpp = size_t(depth) / 8, tile_stride = DibRowBytes(h.width, depth);
      const bool by_xor = TileAppliesByXor(FormatCoding(h.format), depth);
      for (int r = 0; r < h.height; ++r) {
        const int screen_row = h.y + h.height - 1 - r;
        uint8_t* dst = &bits_[size_t(height_ - 1 - screen_row) * stride_ + h.x * bpp];
        const uint8_t* src = &pixels[size_t(r) * tile_stride];
        for (size_t i = 0; i < h.width * bpp; ++i) dst[i] = by_xor ? dst[i] ^ src[i] : src[i];
      }
    }
    ASSERT_TRUE(tiles.ok());
  }
  const std::vector<uint8_t>& bits() const { return bits_; }
  int depth() const { return depth_; }

 private:
  void Reset(int depth) {
    depth_ = depth;
    stride_ = DibRowBytes(width_, depth);
    bits_.assign(stride_ * height_, 0);
  }
  TileDecoder decoder_;
  int width_ = 0, height_ = 0, depth_ = 0;
  size_t stride_ = 0;
  std::vector<uint8_t> bits_;
};

// The presenter's reference image read at `depth`, as GDI converts it.
std::vector<uint8_t> ReferenceAt(Presenter& p, int depth) {
  return panecast_test::BitmapPixels(p.capture().screen().reference_bitmap(), depth);
}

std::string FirstMismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int depth) {
  return panecast_test::FirstMismatch(a, b, GetSystemMetrics(SM_CXSCREEN),
                                      GetSystemMetrics(SM_CYSCREEN), depth);
}

class CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(1000, 740);  // away from the test windows
    PumpMessages(50);
  }
  CaptureResult Capture(bool force_key = false) {
    CaptureResult r;
    EXPECT_TRUE(presenter.Capture(force_key, &r));
    if (r.packet) picture.Apply(r.packet, r.length);
    return r;
  }
  // Captures until a packet with tiles comes (the sampled rows must cross the change).
  CaptureResult CaptureChange() {
    for (int i = 0; i < 60; ++i) {
      CaptureResult r = Capture();
      if (r.packet && r.band_count) return r;
    }
    ADD_FAILURE() << "no change found in 60 captures";
    return CaptureResult();
  }
  Presenter presenter;
  FollowingPicture picture;
};

TEST_F(CaptureTest, FirstPacketIsAKeyFrameOfTheWholeScreen) {
  const DWORD before = GetTickCount();
  CaptureResult r = Capture();
  const DWORD took = GetTickCount() - before;
  ASSERT_NE(r.packet, nullptr);
  EXPECT_TRUE(r.key_frame);
  PacketView v;
  ASSERT_TRUE(ParsePacket(r.packet, r.length, &v));
  EXPECT_EQ(v.header_length, 21u);
  EXPECT_EQ(v.frame_seq, 0u);
  EXPECT_LE(v.present_time, took) << "measured from the capture's own start";
  EXPECT_EQ(v.key.screen_width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(v.key.screen_height, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_EQ(v.key.app_share, 0u);
  const int h = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(r.band_count, uint32_t(h % 16 ? 17 : 16));
  EXPECT_TRUE(v.section_mask & kSectionWindowList);
  EXPECT_FALSE(v.section_mask & kSectionRemoteControl) << "idle is not repeated";
  EXPECT_EQ(FirstMismatch(picture.bits(), ReferenceAt(presenter, 16), 16), "");
}

TEST_F(CaptureTest, UnchangedScreenGivesNoPacketAndKeepsTheSequence) {
  Capture();
  Capture();  // settles anything the first capture's cursor read left
  uint32_t seq = presenter.capture().frame_seq();
  CaptureResult r = Capture();
  EXPECT_EQ(r.packet, nullptr);
  EXPECT_EQ(r.length, 0u);
  EXPECT_EQ(r.band_count, 0u);
  EXPECT_EQ(presenter.capture().frame_seq(), seq);
}

TEST_F(CaptureTest, MouseMoveAloneSendsOnlyTheCursor) {
  // A window of this thread under the pointer gives the cursor a shape (its class arrow).
  TestWindow under(900, 650, 120, 110, RGB(0, 0, 0));
  SetCursorPos(1000, 740);
  PumpMessages(50);
  ASSERT_NE(GetCursor(), nullptr);
  CaptureResult key = Capture();
  PacketView kv;
  ASSERT_TRUE(ParsePacket(key.packet, key.length, &kv));
  ASSERT_TRUE(kv.section_mask & kSectionCursor) << "the key frame carries the shape";
  Capture();
  SetCursorPos(990, 735);
  PumpMessages(50);
  POINT p;
  GetCursorPos(&p);
  ASSERT_EQ(p.x, 990) << "the system moved the cursor";
  CaptureResult r = Capture();
  ASSERT_NE(r.packet, nullptr);
  PacketView v;
  ASSERT_TRUE(ParsePacket(r.packet, r.length, &v));
  EXPECT_EQ(v.section_mask, kSectionCursor);
  EXPECT_EQ(r.length, 11u + 25u) << "the shape went out with the key frame";
  CursorHead c;
  const uint8_t *mask, *colour;
  ASSERT_TRUE(ReadCursor(v.section(kSectionCursor), &c, &mask, &colour));
  EXPECT_EQ(c.x, 990);
  EXPECT_EQ(c.y, 735);
}

TEST_F(CaptureTest, ChangedWindowIsSentAndPicturesStayEqual) {
  for (int depth : {32, 16, 24}) {
    SCOPED_TRACE(depth);
    ASSERT_TRUE(presenter.SetDepth(depth));
    TestWindow window(200, 150, 300, 200, RGB(250, 250, 250));
    window.SetColour(RGB(250, 250, 250));
    CaptureResult key = Capture();
    ASSERT_TRUE(key.key_frame);
    EXPECT_EQ(FirstMismatch(picture.bits(), ReferenceAt(presenter, depth), depth), "");

    window.SetColour(RGB(20, 120, 220));
    CaptureResult diff = CaptureChange();
    EXPECT_FALSE(diff.key_frame);
    EXPECT_EQ(FirstMismatch(picture.bits(), ReferenceAt(presenter, depth), depth), "");
    // The reference now shows the new colour inside the window.
    std::vector<uint8_t> ref32 = ReferenceAt(presenter, 32);
    const int h = GetSystemMetrics(SM_CYSCREEN);
    const uint8_t* px = &ref32[size_t(h - 1 - 250) * DibRowBytes(GetSystemMetrics(SM_CXSCREEN), 32) + 350 * 4];
    EXPECT_EQ(px[0], 220);
    EXPECT_EQ(px[1], 120);
    EXPECT_EQ(px[2], 20);
  }
}

TEST_F(CaptureTest, KeyIntervalAndRestartMakeKeyFrames) {
  presenter.set_key_interval(0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Capture().key_frame) << i;
  presenter.set_key_interval(1200);
  Capture();
  SetCursorPos(980, 730);
  PumpMessages(30);
  EXPECT_FALSE(Capture().key_frame);
  ASSERT_TRUE(presenter.SetDepth(24));
  SetCursorPos(970, 730);
  PumpMessages(30);
  EXPECT_TRUE(Capture().key_frame) << "a new depth restarts";
  // A key frame asked for by the caller leaves a pending restart for the next capture.
  presenter.SetDepth(16);
  EXPECT_TRUE(Capture(true).key_frame);
  EXPECT_TRUE(presenter.restart_pending());
  EXPECT_TRUE(Capture().key_frame);
}

TEST_F(CaptureTest, PiecesOfAKeyFrame) {
  CaptureResult r = Capture();
  ASSERT_NE(r.packet, nullptr);
  const uint32_t seq = presenter.capture().frame_seq();
  std::vector<uint8_t> packet(r.packet, r.packet + r.length);
  FollowingPicture by_pieces;
  for (uint32_t i = 0; i < r.band_count; ++i) {
    const uint8_t* piece;
    uint32_t length;
    ASSERT_TRUE(presenter.RetrievePiece(r.packet, r.length, i, &piece, &length)) << i;
    EXPECT_EQ(PacketFrameSeq(piece), 0u + i);
    by_pieces.Apply(piece, length);
  }
  const uint8_t* piece;
  uint32_t length;
  EXPECT_FALSE(presenter.RetrievePiece(r.packet, r.length, r.band_count, &piece, &length));
  EXPECT_EQ(by_pieces.bits(), picture.bits());
  EXPECT_EQ(presenter.capture().frame_seq(), seq + r.band_count - 1);
}

TEST_F(CaptureTest, KeyIntervalCountsEverySequenceNumberUpToTheBoundary) {
  // A window of this thread under the pointer gives the cursor a shape, so each move below
  // makes a packet.
  TestWindow under(900, 650, 120, 110, RGB(0, 0, 0));
  SetCursorPos(1000, 740);
  PumpMessages(50);
  presenter.set_key_interval(1200);
  CaptureResult key = Capture();
  ASSERT_TRUE(key.key_frame);
  ASSERT_GT(key.band_count, 1u);
  // Pieces take sequence numbers too; cutting the key frame again and again brings the
  // counter to the packet before the boundary without 1200 screen changes.
  std::vector<uint8_t> packet(key.packet, key.packet + key.length);
  while (presenter.capture().frame_seq() < 1199) {
    const uint8_t* piece;
    uint32_t length;
    ASSERT_TRUE(presenter.RetrievePiece(packet.data(), uint32_t(packet.size()), 1, &piece, &length));
  }
  ASSERT_EQ(presenter.capture().frame_seq(), 1199u);
  const POINT moves[] = {{980, 730}, {970, 725}};
  bool key_frames[2];
  for (int i = 0; i < 2; ++i) {
    SetCursorPos(moves[i].x, moves[i].y);
    PumpMessages(30);
    CaptureResult r = Capture();
    ASSERT_NE(r.packet, nullptr) << i;
    key_frames[i] = r.key_frame;
  }
  EXPECT_FALSE(key_frames[0]) << "packet 1199 after the key frame";
  EXPECT_TRUE(key_frames[1]) << "packet 1200 after the key frame";
}

// Tiles of a packet as one region, in screen coordinates; the caller deletes it.
HRGN TileArea(const CaptureResult& r) {
  HRGN covered = CreateRectRgn(0, 0, 0, 0);
  PacketView v;
  if (!r.packet || !ParsePacket(r.packet, r.length, &v)) return covered;
  TileReader tiles(v.section(kSectionTiles));
  TileHeader h;
  const uint8_t* data;
  while (tiles.Next(&h, &data)) {
    HRGN t = CreateRectRgn(h.x, h.y, h.x + h.width, h.y + h.height);
    CombineRgn(covered, covered, t, RGN_OR);
    DeleteObject(t);
  }
  return covered;
}

TEST_F(CaptureTest, ChangeAtTheCaretMarksOnlyTheFocusPartOfTheWindow) {
  TestWindow window(100, 100, 400, 300, RGB(250, 250, 250));
  SetForegroundWindow(window.hwnd());
  ASSERT_TRUE(CreateCaret(window.hwnd(), nullptr, 2, 20));
  SetCaretPos(50, 50);
  ShowCaret(window.hwnd());
  PumpMessages(100);
  GUITHREADINFO gui = {};
  gui.cbSize = sizeof(gui);
  ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &gui));
  ASSERT_TRUE(gui.flags & GUI_CARETBLINKING) << "the system reports the caret blinking";
  // Screen coordinates: the window has no frame, so its client area starts at (100, 100).
  const RECT caret = {150, 150, 152, 170}, client = {100, 100, 500, 400};

  struct Case {
    const char* where;
    RECT paint;     // client coordinates
    POINT pointer;  // screen coordinates; the focus holds the box around it
    bool only_focus;
  } const cases[] = {
      {"inside the caret", {50, 50, 52, 70}, {1000, 740}, true},
      {"around the pointer", {260, 170, 280, 190}, {370, 280}, true},
      {"elsewhere in the client area", {300, 200, 340, 240}, {1000, 740}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    SetCursorPos(c.pointer.x, c.pointer.y);
    const RECT cursor_box = {c.pointer.x - 50, c.pointer.y - 40, c.pointer.x + 50,
                             c.pointer.y + 40};
    Capture(true);
    // Hidden while painting, so only our strokes change the screen.
    HideCaret(window.hwnd());
    HDC dc = GetDC(window.hwnd());
    HBRUSH brush = CreateSolidBrush(RGB(200, 30, 30));
    FillRect(dc, &c.paint, brush);
    DeleteObject(brush);
    ReleaseDC(window.hwnd(), dc);
    PumpMessages(50);
    CaptureResult r = CaptureChange();
    ShowCaret(window.hwnd());
    HRGN covered = TileArea(r);
    RECT bounds;
    ASSERT_NE(GetRgnBox(covered, &bounds), NULLREGION);
    if (c.only_focus) {
      HRGN focus = CreateRectRgnIndirect(&caret), box = CreateRectRgnIndirect(&cursor_box);
      CombineRgn(focus, focus, box, RGN_OR);
      HRGN outside = CreateRectRgn(0, 0, 0, 0);
      EXPECT_EQ(CombineRgn(outside, covered, focus, RGN_DIFF), NULLREGION)
          << "tiles reach past the focus region";
      DeleteObject(outside);
      DeleteObject(focus);
      DeleteObject(box);
    } else {
      HRGN expected = CreateRectRgnIndirect(&client);
      EXPECT_TRUE(EqualRgn(covered, expected)) << "the whole client area is marked";
      DeleteObject(expected);
    }
    DeleteObject(covered);
    EXPECT_EQ(FirstMismatch(picture.bits(), ReferenceAt(presenter, 16), 16), "");
  }
  SetCursorPos(1000, 740);
  DestroyCaret();
}

TEST_F(CaptureTest, FrameAbandonedWhileTheForegroundMovesLeavesEverythingAsBefore) {
  // A window under the dragged one, so that the places it leaves are found changed.
  TestWindow backdrop(200, 100, 500, 400, RGB(240, 240, 240));
  // The foreground window belongs to a thread of its own that drags it to and fro.
  std::atomic<HWND> dragged{nullptr};
  std::atomic<bool> stop{false};
  std::thread dragger([&] {
    TestWindow window(300, 200, 200, 150, RGB(30, 160, 90));
    SetForegroundWindow(window.hwnd());
    dragged = window.hwnd();
    for (int step = 0; !stop; ++step) {
      SetWindowPos(window.hwnd(), nullptr, 300 + (step % 2) * 40, 200, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      PumpMessages(1);
    }
  });
  for (int i = 0; i < 500 && !dragged; ++i) Sleep(10);
  if (!dragged) {
    stop = true;
    dragger.join();
    FAIL() << "the dragged window did not come";
  }
  Capture(true);

  int abandoned = 0;
  for (int i = 0; i < 400 && abandoned < 3; ++i) {
    const uint32_t seq = presenter.capture().frame_seq();
    const std::vector<uint8_t> before = ReferenceAt(presenter, 32);
    CaptureResult r;
    if (presenter.Capture(false, &r)) continue;
    ++abandoned;
    EXPECT_EQ(r.packet, nullptr);
    EXPECT_EQ(presenter.capture().frame_seq(), seq);
    EXPECT_EQ(FirstMismatch(ReferenceAt(presenter, 32), before, 32), "")
        << "the reference image is as before the abandoned frame, prediction undone";
  }
  stop = true;
  dragger.join();
  EXPECT_GT(abandoned, 0) << "no capture saw the foreground window move";

  // Once the window rests (here: it is gone), the following captures send what changed:
  // the whole backdrop shows again in the reference image, with nothing left of the
  // window or of any prediction of it. (This test's following picture does not repeat
  // move prediction, so the reference itself is what is checked.)
  PumpMessages(100);
  CaptureResult r;
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(presenter.Capture(false, &r)) << i;
  const std::vector<uint8_t> reference = ReferenceAt(presenter, 32);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  int wrong = 0;
  for (int y = 100; y < 500; ++y) {
    for (int x = 200; x < 700; ++x) {
      const uint8_t* px = &reference[size_t(h - 1 - y) * DibRowBytes(w, 32) + size_t(x) * 4];
      if ((px[0] != 240 || px[1] != 240 || px[2] != 240) && wrong++ < 3)
        ADD_FAILURE() << "(" << x << "," << y << ") is not the backdrop's grey";
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace panecast

namespace panecast {
namespace {

using panecast_test::ForeignWindow;

TEST_F(CaptureTest, SharingOneProcessSendsOnlyItsVisibleWindows) {
  TestWindow shared_window(100, 100, 300, 200, RGB(200, 200, 0));
  ForeignWindow foreign(250, 150, 100, 100);
  ASSERT_NE(foreign.hwnd(), nullptr);
  uint32_t self = GetCurrentProcessId();
  presenter.SetSharedProcesses(&self, 1);
  CaptureResult r = Capture();
  ASSERT_TRUE(r.key_frame);
  PacketView v;
  ASSERT_TRUE(ParsePacket(r.packet, r.length, &v));
  EXPECT_EQ(v.key.app_share, kAppShareOn);
  HRGN covered = TileArea(r), hole = CreateRectRgn(250, 150, 350, 250);
  HRGN expected = CreateRectRgn(100, 100, 400, 300);
  CombineRgn(expected, expected, hole, RGN_DIFF);
  EXPECT_TRUE(EqualRgn(covered, expected))
      << "tiles cover exactly the shared window minus the foreign one on top";
  DeleteObject(covered);
  DeleteObject(expected);
  DeleteObject(hole);
}

}  // namespace
}  // namespace panecast
