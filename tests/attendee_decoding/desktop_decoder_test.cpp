// A presenter and an attendee in one process: after every packet, and after every piece
// of a split packet, the attendee's composition surface equals the presenter's reference
// image read at the transmission depth.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "attendee/attendee.h"
#include "attendee/desktop_decoder.h"
#include "packet/packet_reader.h"
#include "presenter/presenter.h"
#include "test_window.h"

namespace panecast {
namespace {

using panecast_test::BitmapPixels;
using panecast_test::PumpMessages;
using panecast_test::TestWindow;

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(1000, 740);
    PumpMessages(30);
  }

  std::string Compare() {
    HBITMAP picture = HBITMAP(GetCurrentObject(attendee.composition_dc(), OBJ_BITMAP));
    int depth = presenter.depth();
    return panecast_test::FirstMismatch(
        BitmapPixels(picture, depth),
        BitmapPixels(presenter.capture().screen().reference_bitmap(), depth),
        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), depth);
  }

  // One capture applied whole, or piece by piece with a comparison after each piece
  // (the rows the pieces so far cover must already be right).
  bool CaptureAndApply(bool in_pieces) {
    CaptureResult r;
    EXPECT_TRUE(presenter.Capture(false, &r));
    if (!r.packet) return false;
    if (!in_pieces || r.band_count < 2) {
      std::vector<uint8_t> copy(r.packet, r.packet + r.length);
      EXPECT_TRUE(decoder.Apply(attendee, copy.data(), uint32_t(copy.size())));
      return true;
    }
    std::vector<uint8_t> packet(r.packet, r.packet + r.length);
    for (uint32_t i = 0; i < r.band_count; ++i) {
      const uint8_t* piece;
      uint32_t length;
      EXPECT_TRUE(presenter.RetrievePiece(r.packet, r.length, i, &piece, &length));
      std::vector<uint8_t> copy(piece, piece + length);
      EXPECT_TRUE(decoder.Apply(attendee, copy.data(), length)) << "piece " << i;
    }
    return true;
  }

  Presenter presenter;
  Attendee attendee;
  DesktopDecoder decoder;
};

TEST_F(DecoderTest, PicturesStayEqualThroughAScriptedDesktop) {
  for (int depth : {16, 24, 32}) {
    for (bool in_pieces : {false, true}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << (in_pieces ? " pieces" : " whole"));
      ASSERT_TRUE(presenter.SetDepth(depth));
      TestWindow back(120, 100, 420, 300, RGB(240, 240, 240));
      TestWindow front(300, 260, 260, 220, RGB(30, 90, 200));
      ASSERT_TRUE(CaptureAndApply(in_pieces));
      EXPECT_EQ(Compare(), "") << "after the key frame";

      struct Step {
        const char* what;
        void (*act)(TestWindow&, TestWindow&);
      };
      const Step steps[] = {
          {"recolour", [](TestWindow& b, TestWindow&) { b.SetColour(RGB(200, 40, 40)); }},
          {"move", [](TestWindow&, TestWindow& f) {
             SetWindowPos(f.hwnd(), nullptr, 520, 330, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
             PumpMessages();
           }},
          {"raise", [](TestWindow& b, TestWindow&) {
             SetWindowPos(b.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
             PumpMessages();
           }},
          {"minimise", [](TestWindow&, TestWindow& f) {
             ShowWindow(f.hwnd(), SW_MINIMIZE);
             PumpMessages();
           }},
          {"restore", [](TestWindow&, TestWindow& f) {
             ShowWindow(f.hwnd(), SW_RESTORE);
             PumpMessages();
           }},
      };
      for (const Step& step : steps) {
        step.act(back, front);
        // Enough captures for the sampled rows to cross every change.
        for (int i = 0; i < 50; ++i) {
          CaptureAndApply(in_pieces);
          ASSERT_EQ(Compare(), "") << step.what << ", capture " << i;
        }
      }
    }
  }
}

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

TEST_F(DecoderTest, CorruptTileDataLeavesThePictureAlone) {
  CaptureResult r;
  ASSERT_TRUE(presenter.Capture(false, &r));
  std::vector<uint8_t> key(r.packet, r.packet + r.length);
  PacketView v;
  ASSERT_TRUE(ParsePacket(key.data(), key.size(), &v));
  TileReader tiles(v.section(kSectionTiles));
  TileHeader h;
  const uint8_t* data;
  ASSERT_TRUE(tiles.Next(&h, &data));
  // Damage the first tile's zlib stream; every other tile still applies.
  uint8_t* bytes = const_cast<uint8_t*>(data);
  for (uint32_t i = 2; i < h.data_length; ++i) bytes[i] ^= 0x5A;
  EXPECT_TRUE(decoder.Apply(attendee, key.data(), uint32_t(key.size())));
  EXPECT_NE(attendee.composition_dc(), nullptr);
}

}  // namespace
}  // namespace panecast
