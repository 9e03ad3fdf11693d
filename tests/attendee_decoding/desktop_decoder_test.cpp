// A presenter and an attendee in one process: after every packet, and after every piece
// of a split packet, the attendee's composition surface equals the presenter's reference
// image read at the transmission depth (at depth 8, once both are turned into colours
// through the key frame's palette; a piece is checked in the rows it finishes). Once the
// captures after a step of the scene are done, the reference image equals the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "attendee/attendee.h"
#include "attendee/desktop_decoder.h"
#include "foreign_window.h"
#include "packet/packet_reader.h"
#include "presenter/presenter.h"
#include "screen_probe.h"
#include "scripted_desktop.h"
#include "test_window.h"

namespace panecast {
namespace {

using decoding_test::ScriptedDesktop;
using panecast_test::PumpMessages;
using panecast_test::TestWindow;

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(1000, 740);
    PumpMessages(30);
  }

  // Empty when the top `rows` rows (all by default) of the attendee's picture are the
  // presenter's, else what differs.
  std::string Compare(int rows = -1) {
    return decoding_test::AttendeeMismatch(attendee, presenter, palette, rows);
  }

  // One capture applied whole, or piece by piece. Empty when the picture kept up after
  // the packet or after each piece (or, with no packet, the presenter's picture stayed as
  // it was), else what differs.
  std::string CaptureApplyAndCompare(bool in_pieces) {
    CaptureResult r;
    // False: the foreground changed during the capture, which leaves the presenter's
    // picture as it was; the client simply calls again.
    bool captured = false;
    for (int attempt = 0; attempt < 5 && !captured; ++attempt) {
      captured = presenter.Capture(false, &r);
      if (!captured && decoding_test::ReferenceBytes(presenter.capture().screen()) != reference)
        return "an abandoned capture changed the presenter's picture";
    }
    if (!captured) return "no capture in five attempts";
    sent.clear();
    if (!r.packet)
      return decoding_test::ReferenceBytes(presenter.capture().screen()) == reference
                 ? ""
                 : "the presenter's picture changed without a packet";
    reference = decoding_test::ReferenceBytes(presenter.capture().screen());
    sent.assign(r.packet, r.packet + r.length);
    if (r.key_frame) palette = decoding_test::PaletteOf(r.packet, r.length);
    if (!in_pieces || r.band_count < 2) {
      std::vector<uint8_t> copy(r.packet, r.packet + r.length);
      if (!decoder.Apply(attendee, copy.data(), uint32_t(copy.size()))) return "packet dropped";
      return Compare();
    }
    ++split_frames;
    const int height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<uint8_t> packet(r.packet, r.packet + r.length);
    for (uint32_t i = 0; i < r.band_count; ++i) {
      const uint8_t* piece;
      uint32_t length;
      if (!presenter.RetrievePiece(packet.data(), uint32_t(packet.size()), i, &piece, &length))
        return "piece " + std::to_string(i) + " could not be cut";
      std::vector<uint8_t> copy(piece, piece + length);
      if (!decoder.Apply(attendee, copy.data(), length))
        return "piece " + std::to_string(i) + " dropped";
      const std::string mismatch = Compare(decoding_test::RowsFinishedBy(piece, length, height));
      if (!mismatch.empty()) return "piece " + std::to_string(i) + ": " + mismatch;
    }
    return "";
  }

  Presenter presenter;
  Attendee attendee;
  DesktopDecoder decoder;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> reference;  // as the last packet left it
  std::vector<uint8_t> sent;       // the last capture's packet, empty when it sent none
  int split_frames = 0;
};

class ScriptedDesktopDecoding : public DecoderTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScriptedDesktopDecoding, PicturesStayEqualThroughAScriptedDesktop) {
  const int depth = GetParam();
  for (bool in_pieces : {false, true}) {
    SCOPED_TRACE(in_pieces ? "pieces" : "whole");
    ASSERT_TRUE(presenter.SetDepth(depth));
    split_frames = 0;
    ScriptedDesktop desktop;
    ASSERT_EQ(CaptureApplyAndCompare(in_pieces), "") << "the key frame";
    if (depth == 8) {
      ASSERT_EQ(palette.size(), 3u * 256) << "an 8-bit key frame carries its palette";
    }
    ASSERT_EQ(decoding_test::ScreenMismatch(presenter, palette), "") << "the key frame";
    for (const ScriptedDesktop::Step& step : ScriptedDesktop::Steps()) {
      step.act(desktop);
      for (int i = 0; i < ScriptedDesktop::CapturesPerStep(); ++i)
        ASSERT_EQ(CaptureApplyAndCompare(in_pieces), "") << step.what << ", capture " << i;
      ASSERT_EQ(decoding_test::ScreenMismatch(presenter, palette), "") << step.what;
    }
    if (in_pieces) {
      EXPECT_GT(split_frames, 0) << "no frame was split";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScriptedDesktopDecoding, ::testing::Values(8, 16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& depth) {
                           return "Depth" + std::to_string(depth.param);
                         });

TEST_F(DecoderTest, NothingIsAppliedBeforeTheFirstKeyFrameOrFromABrokenPacket) {
  TestWindow window(100, 100, 300, 300, RGB(250, 250, 250));
  CaptureResult r;
  ASSERT_TRUE(presenter.Capture(false, &r));
  std::vector<uint8_t> key(r.packet, r.packet + r.length);
  window.SetColour(RGB(0, 128, 0));
  r = CaptureResult();
  for (int i = 0; i < 50 && !(r.packet && r.band_count); ++i) ASSERT_TRUE(presenter.Capture(false, &r));
  ASSERT_NE(r.packet, nullptr);
  ASSERT_FALSE(r.key_frame);
  std::vector<uint8_t> difference(r.packet, r.packet + r.length);

  EXPECT_FALSE(decoder.Apply(attendee, difference.data(), uint32_t(difference.size())));
  EXPECT_EQ(attendee.composition_dc(), nullptr);
  for (size_t cut : {size_t(0), size_t(5), size_t(20), key.size() / 2, key.size() - 1}) {
    std::vector<uint8_t> truncated(key.begin(), key.begin() + cut);
    EXPECT_FALSE(decoder.Apply(attendee, truncated.data(), uint32_t(truncated.size()))) << cut;
  }
  EXPECT_EQ(attendee.composition_dc(), nullptr);
  ASSERT_TRUE(decoder.Apply(attendee, key.data(), uint32_t(key.size())));
  ASSERT_TRUE(decoder.Apply(attendee, difference.data(), uint32_t(difference.size())));
  EXPECT_EQ(Compare(), "");
}

// A tile whose data does not inflate is passed over: the attendee's picture keeps what it
// showed there, and the packet's other tiles, before and after it, still apply.
TEST_F(DecoderTest, CorruptTileDataLeavesThePictureAlone) {
  TestWindow window(100, 100, 300, 300, RGB(250, 250, 250));
  CaptureResult r;
  ASSERT_TRUE(presenter.Capture(false, &r));
  ASSERT_TRUE(r.key_frame);
  std::vector<uint8_t> key(r.packet, r.packet + r.length);
  ASSERT_TRUE(decoder.Apply(attendee, key.data(), uint32_t(key.size())));
  ASSERT_EQ(Compare(), "");
  const int depth = presenter.depth();
  const auto picture = [&] {
    return decoding_test::AttendeePicture(
        HBITMAP(GetCurrentObject(attendee.composition_dc(), OBJ_BITMAP)), depth);
  };
  const std::vector<uint8_t> before = picture();

  window.SetColour(RGB(0, 128, 0));
  r = CaptureResult();
  for (int i = 0; i < 50 && !(r.packet && r.band_count); ++i)
    ASSERT_TRUE(presenter.Capture(false, &r));
  ASSERT_NE(r.packet, nullptr);
  ASSERT_FALSE(r.key_frame);
  std::vector<uint8_t> difference(r.packet, r.packet + r.length);
  PacketView v;
  ASSERT_TRUE(ParsePacket(difference.data(), difference.size(), &v));
  TileReader tiles(v.section(kSectionTiles));
  TileHeader h, damaged;
  const uint8_t* data;
  int count = 0;
  while (tiles.Next(&h, &data)) {
    // Damage the second tile's zlib stream past its header.
    if (++count != 2) continue;
    damaged = h;
    uint8_t* bytes = const_cast<uint8_t*>(data);
    for (uint32_t i = 2; i < h.data_length; ++i) bytes[i] ^= 0x5A;
  }
  ASSERT_GE(count, 3) << "the new colour comes in tiles before and after the damaged one";
  ASSERT_TRUE(decoder.Apply(attendee, difference.data(), uint32_t(difference.size())));

  // The presenter's new picture, but for the damaged tile's place, which shows the old one.
  std::vector<uint8_t> expected = decoding_test::ExpectedPicture(
      presenter.capture().screen().reference_bitmap(), depth, palette);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int read_depth = decoding_test::AttendeeReadDepth(depth);
  const size_t stride = size_t((read_depth * width + 31) / 32) * 4;
  const size_t from = size_t(damaged.x) * read_depth / 8;
  const size_t to = from + size_t(damaged.width) * read_depth / 8;
  bool tile_changed_its_place = false;
  for (int y = damaged.y; y < damaged.y + damaged.height; ++y) {
    const size_t row = size_t(height - 1 - y) * stride;  // bottom-up rows
    const auto old_row = before.begin() + row;
    tile_changed_its_place |=
        !std::equal(old_row + from, old_row + to, expected.begin() + row + from);
    std::copy(old_row + from, old_row + to, expected.begin() + row + from);
  }
  ASSERT_TRUE(tile_changed_its_place) << "the damaged tile carried part of the new colour";
  EXPECT_EQ(panecast_test::FirstMismatch(picture(), expected, width, height, read_depth), "");
}

// Sharing this process alone over many difference frames, then the other process's too,
// then the whole screen again. The shared window's changes and moves reach the attendee,
// the other process's window over it does not, the attendee masks what is not shared, and
// each change of what is shared starts a key frame that the attendee follows.
TEST_F(DecoderTest, ApplicationSharingFollowsTheSharedWindowsAndAChangeOfWhatIsShared) {
  TestWindow ours(100, 100, 300, 200, RGB(200, 200, 0));
  panecast_test::ForeignWindow foreign(250, 150, 100, 100);
  ASSERT_NE(foreign.hwnd(), nullptr);
  const POINT nothing_shared = {800, 100};

  // The key frame of what is shared now, applied; whether it says so.
  auto key_frame_sharing = [&](bool app_share) {
    ASSERT_EQ(CaptureApplyAndCompare(false), "");
    PacketView v;
    ASSERT_TRUE(ParsePacket(sent.data(), sent.size(), &v));
    ASSERT_TRUE(v.key_frame);
    EXPECT_EQ(v.key.app_share, app_share ? kAppShareOn : 0u);
  };
  const auto unshared = [&](POINT p) {
    return GetPixel(attendee.display_dc(), p.x, p.y) == Attendee::kUnsharedColour;
  };

  const uint32_t self = GetCurrentProcessId();
  presenter.SetSharedProcesses(&self, 1);
  ASSERT_NO_FATAL_FAILURE(key_frame_sharing(true));
  struct Step {
    const char* what;
    void (*act)(TestWindow& ours, HWND foreign);
  } const steps[] = {
      {"recolour", [](TestWindow& w, HWND) { w.SetColour(RGB(20, 120, 220)); }},
      {"move out from under the other window", [](TestWindow& w, HWND) {
         SetWindowPos(w.hwnd(), nullptr, 420, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
         PumpMessages();
       }},
      {"recolour again", [](TestWindow& w, HWND) { w.SetColour(RGB(220, 60, 60)); }},
      {"move the other window", [](TestWindow&, HWND foreign) {
         SetWindowPos(foreign, nullptr, 560, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
         PumpMessages();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(ours, foreign.hwnd());
    for (int i = 0; i < ScriptedDesktop::CapturesPerStep(); ++i) {
      ASSERT_EQ(CaptureApplyAndCompare(false), "") << i;
      if (!sent.empty()) {
        PacketView v;
        ASSERT_TRUE(ParsePacket(sent.data(), sent.size(), &v));
        EXPECT_FALSE(v.key_frame) << i;
      }
    }
    const RECT shared = panecast_test::WindowRect(ours.hwnd());
    const RECT foreign_now = panecast_test::WindowRect(foreign.hwnd());
    EXPECT_EQ(decoding_test::ScreenMismatch(presenter, palette, {foreign_now}, &shared), "");
    EXPECT_NE(decoding_test::ScreenMismatch(presenter, palette, {}, &foreign_now), "")
        << "the other process's window reached the attendee";
    EXPECT_TRUE(unshared(nothing_shared));
  }

  const uint32_t both[] = {self, foreign.process_id()};
  presenter.SetSharedProcesses(both, 2);
  ASSERT_NO_FATAL_FAILURE(key_frame_sharing(true));
  const RECT foreign_now = panecast_test::WindowRect(foreign.hwnd());
  EXPECT_EQ(decoding_test::ScreenMismatch(presenter, palette, {}, &foreign_now), "");
  EXPECT_TRUE(unshared(nothing_shared));

  presenter.SetSharedProcesses(nullptr, 0);
  ASSERT_NO_FATAL_FAILURE(key_frame_sharing(false));
  EXPECT_EQ(decoding_test::ScreenMismatch(presenter, palette), "");
  EXPECT_FALSE(unshared(nothing_shared));
}

// A key frame starts every attendee afresh, one that joins late too: each one sends the
// cursor's shape again, although neither the cursor nor its place changed, and repeats
// who controls the presenter while control is granted.
class KeyFrameRepeats : public DecoderTest {
 protected:
  // A key frame asked for by the client, applied to `late` as well when given; its
  // packet's remote-control and cursor sections are read into `rc` and `cursor`.
  void KeyFrame(Attendee* late, DesktopDecoder* late_decoder, RemoteControlFields* rc,
                CursorHead* cursor) {
    CaptureResult r;
    ASSERT_TRUE(presenter.Capture(true, &r));
    ASSERT_NE(r.packet, nullptr);
    ASSERT_TRUE(r.key_frame);
    std::vector<uint8_t> packet(r.packet, r.packet + r.length);
    PacketView v;
    ASSERT_TRUE(ParsePacket(packet.data(), packet.size(), &v));
    *rc = RemoteControlFields();
    *cursor = CursorHead();
    if (v.section_mask & kSectionRemoteControl) {
      ASSERT_TRUE(ReadRemoteControl(v.section(kSectionRemoteControl), rc));
    }
    const uint8_t *mask, *colour;
    if (v.section_mask & kSectionCursor) {
      ASSERT_TRUE(ReadCursor(v.section(kSectionCursor), cursor, &mask, &colour));
    }
    std::vector<uint8_t> copy = packet;
    ASSERT_TRUE(decoder.Apply(attendee, copy.data(), uint32_t(copy.size())));
    if (late) {
      ASSERT_TRUE(late_decoder->Apply(*late, packet.data(), uint32_t(packet.size())));
    }
  }

  // Difference frames until one goes out, applied; the mouse moves a little first so that
  // there is one.
  void DifferenceFrame(int step) {
    SetCursorPos(1000 - step, 740);
    PumpMessages(30);
    CaptureResult r;
    ASSERT_TRUE(presenter.Capture(false, &r));
    ASSERT_NE(r.packet, nullptr);
    ASSERT_FALSE(r.key_frame);
    std::vector<uint8_t> copy(r.packet, r.packet + r.length);
    ASSERT_TRUE(decoder.Apply(attendee, copy.data(), uint32_t(copy.size())));
  }
};

TEST_F(KeyFrameRepeats, EveryKeyFrameSendsTheCursorShapeAgain) {
  // A window of this thread under the pointer gives the cursor a shape (its class arrow).
  TestWindow under(900, 650, 120, 110, RGB(0, 0, 0));
  SetCursorPos(1000, 740);
  PumpMessages(50);
  const HCURSOR shown = GetCursor();
  ASSERT_NE(shown, nullptr);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("key frame " + std::to_string(round));
    if (round > 0) SetCursorPos(1000, 740);  // the place the last key frame sent
    PumpMessages(30);
    RemoteControlFields rc;
    CursorHead cursor;
    ASSERT_NO_FATAL_FAILURE(KeyFrame(nullptr, nullptr, &rc, &cursor));
    EXPECT_EQ(cursor.cursor_id, uint32_t(uintptr_t(shown)));
    EXPECT_TRUE(cursor.flags & kCursorHasShape);
    EXPECT_NE(attendee.remote_cursor(), nullptr) << "the attendee has the shape to draw";
    ASSERT_NO_FATAL_FAILURE(DifferenceFrame(round + 1));
    EXPECT_NE(attendee.remote_cursor(), nullptr);
  }
}

TEST_F(KeyFrameRepeats, EveryKeyFrameRepeatsWhoControlsUntilControlIsIdle) {
  TestWindow under(900, 650, 120, 110, RGB(0, 0, 0));
  SetCursorPos(1000, 740);
  PumpMessages(50);
  const uint8_t bob[] = {'b', 'o', 'b'};
  struct Phase {
    const char* what;
    uint8_t state;
    bool repeated;
  } const phases[] = {
      {"control granted", RC_CONTROL, true},
      {"pointer shown", RC_POINTER, true},
      {"control ended", RC_ENDED, true},
      {"idle", RC_IDLE, false},
  };
  RemoteControlFields rc;
  CursorHead cursor;
  ASSERT_NO_FATAL_FAILURE(KeyFrame(nullptr, nullptr, &rc, &cursor));
  int step = 0;
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.what);
    ASSERT_TRUE(presenter.RecordRemoteControl(phase.state, bob, sizeof(bob)));
    ASSERT_NO_FATAL_FAILURE(DifferenceFrame(++step));
    ASSERT_EQ(attendee.remote_state(), phase.state);
    for (int round = 0; round < 2; ++round) {
      ASSERT_NO_FATAL_FAILURE(DifferenceFrame(++step));
      // An attendee that joins now starts with this key frame.
      Attendee late;
      DesktopDecoder late_decoder;
      ASSERT_NO_FATAL_FAILURE(KeyFrame(&late, &late_decoder, &rc, &cursor));
      EXPECT_EQ(late.remote_state(), phase.repeated ? phase.state : uint8_t(RC_IDLE)) << round;
      EXPECT_EQ(rc.state, phase.repeated ? phase.state : uint8_t(0)) << round;
      if (phase.repeated) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rc.id), rc.id_length), "bob");
      }
      EXPECT_EQ(attendee.remote_state(), phase.state) << round;
    }
  }
}

// A desktop of its own for the threads that enter it, which Wine shows as a virtual
// desktop of 1024 x 768 whose display mode can change. On Xvfb, Wine 8's own desktop
// offers the X screen's size alone (1024 x 768 at 32, 16 or 8 bits: ChangeDisplaySettings
// takes a new depth and refuses any other size with DISP_CHANGE_BADMODE, as Xvfb offers
// one mode); a virtual desktop offers the usual sizes up to its own. Wine makes a new
// desktop virtual when the registry names its size. On Windows the display itself would
// change.
class VirtualDesktop {
 public:
  VirtualDesktop() {
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &sizes_, nullptr) != ERROR_SUCCESS)
      return;
    const char size[] = "1024x768";
    RegSetValueExA(sizes_, kName, 0, REG_SZ, reinterpret_cast<const BYTE*>(size), sizeof(size));
    desktop_ = CreateDesktopA(kName, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  }
  ~VirtualDesktop() {
    if (desktop_) CloseDesktop(desktop_);
    if (sizes_) {
      RegDeleteValueA(sizes_, kName);
      RegCloseKey(sizes_);
    }
  }
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  // For a thread that has no window yet.
  bool Enter() const { return desktop_ && SetThreadDesktop(desktop_); }

 private:
  static constexpr char kName[] = "panecast-display-change";
  HKEY sizes_ = nullptr;
  HDESK desktop_ = nullptr;
};

// Whatever changes the picture's size or format makes the next packet a key frame of the
// new size, and the attendee follows it: its picture takes the size and shows the screen.
void FollowDisplayChanges() {
  TestWindow window(100, 80, 300, 200, RGB(30, 90, 200));
  // The window shows on this desktop, so the pictures compared below hold it.
  ASSERT_EQ(panecast_test::ScreenPixel(250, 180), RGB(30, 90, 200));
  struct Change {
    const char* what;
    int width, height, display_bits, transmission_depth;
  } const changes[] = {
      {"the first key frame", 1024, 768, 32, 16},
      {"a smaller screen", 800, 600, 32, 16},
      {"a 16-bit display", 800, 600, 16, 16},
      {"24-bit transmission", 800, 600, 16, 24},
      {"the screen as it was", 1024, 768, 32, 24},
  };
  Presenter presenter;
  Attendee attendee;
  DesktopDecoder decoder;
  std::vector<uint8_t> palette;
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    HDC screen = GetDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    if (GetSystemMetrics(SM_CXSCREEN) != change.width ||
        GetSystemMetrics(SM_CYSCREEN) != change.height || bits != change.display_bits) {
      DEVMODEA mode = {};
      mode.dmSize = sizeof(mode);
      mode.dmPelsWidth = change.width;
      mode.dmPelsHeight = change.height;
      mode.dmBitsPerPel = change.display_bits;
      mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
      ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    }
    if (presenter.depth() != change.transmission_depth) {
      ASSERT_TRUE(presenter.SetDepth(change.transmission_depth));
    }
    PumpMessages();
    ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), change.width);

    CaptureResult r;
    ASSERT_TRUE(presenter.Capture(false, &r));
    ASSERT_NE(r.packet, nullptr);
    std::vector<uint8_t> packet(r.packet, r.packet + r.length);
    PacketView v;
    ASSERT_TRUE(ParsePacket(packet.data(), packet.size(), &v));
    ASSERT_TRUE(v.key_frame);
    EXPECT_EQ(v.key.screen_width, change.width);
    EXPECT_EQ(v.key.screen_height, change.height);
    EXPECT_EQ(presenter.capture().screen().bits_per_pixel(), change.display_bits);
    palette = decoding_test::PaletteOf(packet.data(), uint32_t(packet.size()));
    ASSERT_TRUE(decoder.Apply(attendee, packet.data(), uint32_t(packet.size())));
    EXPECT_EQ(attendee.frame_width(), change.width);
    EXPECT_EQ(attendee.frame_height(), change.height);
    EXPECT_EQ(decoding_test::AttendeeMismatch(attendee, presenter, palette), "");
    EXPECT_EQ(decoding_test::ScreenMismatch(presenter, palette), "");

    // Once taken, the new screen makes no more key frames.
    r = CaptureResult();
    ASSERT_TRUE(presenter.Capture(false, &r));
    EXPECT_FALSE(r.packet && r.key_frame);
  }
}

TEST(DisplayChange, NextPacketIsAKeyFrameOfTheNewScreenAndTheAttendeeFollows) {
  VirtualDesktop desktop;
  std::thread([&] {
    ASSERT_TRUE(desktop.Enter());
    FollowDisplayChanges();
    // The mode the registry names, however the changes ended.
    ChangeDisplaySettingsA(nullptr, 0);
  }).join();
}

}  // namespace
}  // namespace panecast
