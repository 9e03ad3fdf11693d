// A capture that fails part-way never leaves an attendee with a wrong picture. Memory or
// the tile coder fails on request at each of their calls in turn, in a difference frame,
// in a key frame and while a packet is cut into pieces; the client sends whatever it was
// given (nothing, or the pieces made before the failure), and after the next packet the
// attendee's composition surface equals the presenter's reference image again, pixel for
// pixel.
//
// The calls walked over are every failure of the capture that the library's portable
// failure points reach: the window list and a window region that cannot be read (also
// while a key frame is set up), the pixel buffer of a tile, a tile the packet cannot
// take, the packet's other sections, the list kept for the next frame, the cursor's
// buffers, a tile or cursor shape the coder fails, and a piece that cannot be built. GDI
// failures (a tile bitmap, the screen objects of a key frame, a cache picture) end the
// frame the same way as a tile whose pixels cannot be read.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "attendee/attendee.h"
#include "attendee/desktop_decoder.h"
#include "failure_injection.h"
#include "presenter/presenter.h"
#include "screen_probe.h"
#include "scripted_desktop.h"
#include "test_window.h"

namespace panecast {
namespace {

using panecast_test::FailureInjection;
using panecast_test::MoveMouse;
using panecast_test::TestWindow;

// Where the failure comes.
enum class Stage { kDifferenceFrame, kKeyFrame, kPieces };

struct FailureCase {
  const char* name;
  Stage stage;
  FailurePoint point;
};

const FailureCase kCases[] = {
    {"MemoryInADifferenceFrame", Stage::kDifferenceFrame, FailurePoint::kRoom},
    {"CoderInADifferenceFrame", Stage::kDifferenceFrame, FailurePoint::kCoding},
    {"MemoryInAKeyFrame", Stage::kKeyFrame, FailurePoint::kRoom},
    {"CoderInAKeyFrame", Stage::kKeyFrame, FailurePoint::kCoding},
    {"MemoryWhileCuttingPieces", Stage::kPieces, FailurePoint::kRoom},
};

// The desktop before the change, and after it. The change gives every section of a
// difference frame something to carry: the window moves (window list, prediction from
// the cache) and takes a new colour (tiles, cache), and the mouse moves from the desktop
// onto an edit window (a cursor of a new shape).
void PlaceScene(TestWindow& window, bool changed) {
  SetWindowPos(window.hwnd(), nullptr, changed ? 380 : 140, 300, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Whatever the screen shows when the capture comes, the pictures must agree: there is
  // no need to wait long for the X server.
  window.SetColour(changed ? RGB(230, 120, 20) : RGB(20, 120, 230), 20);
  if (changed)
    MoveMouse(700, 140);
  else
    MoveMouse(1015, 10);
}

// A presenter and an attendee that gets its packets.
class Session {
 public:
  Presenter& presenter() { return presenter_; }
  Attendee& attendee() { return attendee_; }

  // One capture applied whole (a capture given up for the foreground is taken again);
  // empty when the attendee's picture is the presenter's afterwards, else what differs.
  std::string CaptureApplyAndCompare() {
    CaptureResult r;
    bool captured = false;
    for (int attempt = 0; attempt < 5 && !captured; ++attempt)
      captured = presenter_.Capture(false, &r);
    if (!captured) return "no capture in five attempts";
    if (r.packet) {
      if (r.key_frame) palette_ = decoding_test::PaletteOf(r.packet, r.length);
      Apply(r.packet, r.length);
    }
    return decoding_test::AttendeeMismatch(attendee_, presenter_, palette_);
  }

  // A key frame asked for by the client, applied: the presenter and the attendee start
  // afresh from the screen as it is.
  void CaptureKeyFrame() {
    CaptureResult r;
    ASSERT_TRUE(presenter_.Capture(true, &r));
    ASSERT_NE(r.packet, nullptr);
    palette_ = decoding_test::PaletteOf(r.packet, r.length);
    Apply(r.packet, r.length);
  }

  // A capture under failure number `nth`, whose packet (if any) the attendee gets;
  // whether that failure came.
  bool FailingCapture(FailurePoint point, int nth, bool key_frame) {
    if (key_frame) presenter_.RequestKeyFrame();
    CaptureResult r;
    bool captured, fired;
    {
      FailureInjection failing(point, nth);
      captured = presenter_.Capture(false, &r);
      fired = failing.fired();
    }
    if (captured && r.packet) Apply(r.packet, r.length);
    return fired;
  }

  // A packet cut into pieces under failure number `nth`: the attendee gets the pieces
  // made before a piece fails, as a client that stops there sends them. Whether that
  // failure came.
  bool FailingPieces(FailurePoint point, int nth) {
    CaptureResult r;
    EXPECT_TRUE(presenter_.Capture(false, &r));
    EXPECT_GT(r.band_count, 1u) << "the change should span several bands";
    if (!r.packet) return false;
    std::vector<std::vector<uint8_t>> pieces;
    bool fired;
    {
      FailureInjection failing(point, nth);
      for (uint32_t i = 0; i < r.band_count; ++i) {
        const uint8_t* piece;
        uint32_t length;
        if (!presenter_.RetrievePiece(r.packet, r.length, i, &piece, &length)) break;
        pieces.emplace_back(piece, piece + length);
      }
      fired = failing.fired();
    }
    for (std::vector<uint8_t>& piece : pieces) Apply(piece.data(), uint32_t(piece.size()));
    return fired;
  }

 private:
  void Apply(const uint8_t* packet, uint32_t length) {
    std::vector<uint8_t> copy(packet, packet + length);
    decoder_.Apply(attendee_, copy.data(), length);
  }

  Presenter presenter_;
  Attendee attendee_;
  DesktopDecoder decoder_;
  std::vector<uint8_t> palette_;
};

// One desktop for every case: making and closing its windows is what takes long here. No
// backdrop: the large area it shows would multiply the tiles to fail in, each one more of
// the same kind.
TEST(CaptureFailure, TheNextPacketMakesTheAttendeesPictureThePresentersAgain) {
  decoding_test::ScriptedDesktop desktop(decoding_test::ScriptedDesktop::Backdrop::kNone);
  TestWindow window(140, 300, 200, 180, RGB(20, 120, 230));
  for (const FailureCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Session session;
    int failures = 0;
    // The same work fails at each of its calls in turn, from the same start: a key frame
    // of the desktop before the change, which the attendee holds.
    for (int nth = 0;; ++nth) {
      SCOPED_TRACE("failing call " + std::to_string(nth));
      const bool key_frame = c.stage == Stage::kKeyFrame;
      if (!key_frame) PlaceScene(window, false);
      session.CaptureKeyFrame();
      if (!key_frame) PlaceScene(window, true);
      const bool fired = c.stage == Stage::kPieces
                             ? session.FailingPieces(c.point, nth)
                             : session.FailingCapture(c.point, nth, key_frame);
      if (!fired) break;  // past the last call: that work went through whole
      ++failures;
      EXPECT_EQ(session.CaptureApplyAndCompare(), "") << "after the failure";
    }
    // Failures in every section come, not only in the first few calls.
    EXPECT_GE(failures, c.point == FailurePoint::kCoding ? 5 : 15);
  }
}

// The remote-control state is no part of the picture, and a key frame repeats only the
// states other than idle: a change to idle in a frame that failed must still come.
TEST(CaptureFailure, AChangeOfRemoteControlInAFailedFrameReachesTheAttendee) {
  Session session;
  ASSERT_EQ(session.CaptureApplyAndCompare(), "");
  const uint8_t id[] = {'b', 'o', 'b'};
  ASSERT_TRUE(session.presenter().RecordRemoteControl(RC_CONTROL, id, sizeof(id)));
  ASSERT_EQ(session.CaptureApplyAndCompare(), "");
  ASSERT_EQ(session.attendee().remote_state(), RC_CONTROL);

  ASSERT_TRUE(session.presenter().RecordRemoteControl(RC_IDLE, nullptr, 0));
  // A key frame's first tile fails, after its remote-control section was written.
  ASSERT_TRUE(session.FailingCapture(FailurePoint::kCoding, 0, true));
  ASSERT_EQ(session.CaptureApplyAndCompare(), "");
  EXPECT_EQ(session.attendee().remote_state(), RC_IDLE);
}

}  // namespace
}  // namespace panecast
