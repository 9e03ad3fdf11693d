// The presenter here, the attendee in decoding_peer.exe: every packet, and every piece of
// a split packet, crosses to the other process, and after each one the attendee's
// composition surface equals the presenter's reference image byte for byte (at depth 8,
// once both are turned into colours through the key frame's palette), and once the
// captures after a step of the scene are done, the presenter's picture is the screen's.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "decoding_peer_protocol.h"
#include "peer_process.h"
#include "presenter/presenter.h"
#include "scripted_desktop.h"
#include "test_window.h"

namespace {

using decoding_test::ScriptedDesktop;
using panecast_test::PeerMessage;
using panecast_test::PeerProcess;

constexpr DWORD kReplyTimeoutMs = 30000;
// The attendee's window, in the bottom-right corner, clear of the scene's windows.
constexpr RECT kPeerWindow = {790, 590, 1020, 760};

struct Delivery {
  const char* what;
  bool in_pieces;
  bool draw_all_once;
};

class TwoProcessDecoding : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    width_ = GetSystemMetrics(SM_CXSCREEN);
    height_ = GetSystemMetrics(SM_CYSCREEN);
    picture_bytes_ = uint32_t(width_) * height_ * 4;
    picture_name_ = "panecast-decoding-picture-" + std::to_string(GetCurrentProcessId());
    mapping_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, picture_bytes_,
                                  picture_name_.c_str());
    ASSERT_NE(mapping_, nullptr);
    picture_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(picture_, nullptr);
  }
  void TearDown() override {
    if (picture_) UnmapViewOfFile(picture_);
    if (mapping_) CloseHandle(mapping_);
  }

  std::string PeerArguments(bool draw_all_once) const {
    return picture_name_ + " " + std::to_string(picture_bytes_) + " " +
           (draw_all_once ? "1" : "0") + " " + std::to_string(kPeerWindow.left) + " " +
           std::to_string(kPeerWindow.top) + " " +
           std::to_string(kPeerWindow.right - kPeerWindow.left) + " " +
           std::to_string(kPeerWindow.bottom - kPeerWindow.top);
  }

  // Hands one packet or piece to the attendee; empty when afterwards the top `rows` rows
  // of its picture are the presenter's, else what differs.
  std::string Deliver(const uint8_t* data, uint32_t length, int rows) {
    std::vector<uint8_t> message(1 + length);
    const int read_depth = decoding_test::AttendeeReadDepth(depth_);
    message[0] = uint8_t(read_depth);
    std::memcpy(message.data() + 1, data, length);
    PeerMessage reply;
    if (!peer_->pipe().Send(decoding_peer::kPacket, message.data(), uint32_t(message.size())) ||
        !peer_->pipe().Receive(&reply, kReplyTimeoutMs))
      return "the attendee did not answer: " + peer_->pipe().failure();
    if (reply.kind != decoding_peer::kApplied || reply.payload.size() != 5)
      return "the attendee answered with a message of kind " + std::to_string(reply.kind);
    if (!reply.payload[0]) return "the attendee dropped the packet";
    uint32_t size;
    std::memcpy(&size, &reply.payload[1], sizeof(size));
    if (size > picture_bytes_) return "the attendee's picture is out of bounds";
    std::vector<uint8_t> seen(picture_, picture_ + size);
    decoding_test::ClearUnusedBytes(seen, read_depth);
    const std::vector<uint8_t> expected = decoding_test::ExpectedPicture(
        presenter_->capture().screen().reference_bitmap(), depth_, palette_);
    return panecast_test::FirstMismatch(seen, expected, width_, height_, read_depth, rows);
  }

  // One capture, handed over whole or piece by piece. Empty when the attendee's picture
  // kept up after every packet or piece (or, with no packet, the presenter's picture
  // stayed as it was).
  std::string CaptureAndDeliver(bool in_pieces) {
    panecast::CaptureResult r;
    // False: the foreground changed during the capture; the client simply calls again.
    bool captured = false;
    for (int attempt = 0; attempt < 5 && !captured; ++attempt)
      captured = presenter_->Capture(false, &r);
    if (!captured) return "no capture in five attempts";
    if (!r.packet)
      return decoding_test::ReferenceBytes(presenter_->capture().screen()) == reference_
                 ? ""
                 : "the presenter's picture changed without a packet";
    reference_ = decoding_test::ReferenceBytes(presenter_->capture().screen());
    ++packets_;
    if (r.key_frame) palette_ = decoding_test::PaletteOf(r.packet, r.length);
    if (!in_pieces || r.band_count < 2) return Deliver(r.packet, r.length, height_);
    ++split_frames_;
    const std::vector<uint8_t> packet(r.packet, r.packet + r.length);
    for (uint32_t i = 0; i < r.band_count; ++i) {
      const uint8_t* piece;
      uint32_t length;
      if (!presenter_->RetrievePiece(packet.data(), uint32_t(packet.size()), i, &piece, &length))
        return "piece " + std::to_string(i) + " could not be cut";
      const std::string mismatch =
          Deliver(piece, length, decoding_test::RowsFinishedBy(piece, length, height_));
      if (!mismatch.empty()) return "piece " + std::to_string(i) + ": " + mismatch;
    }
    return "";
  }

  int width_ = 0, height_ = 0;
  int depth_ = 0;
  uint32_t picture_bytes_ = 0;
  std::string picture_name_;
  HANDLE mapping_ = nullptr;
  const uint8_t* picture_ = nullptr;
  std::unique_ptr<PeerProcess> peer_;
  std::unique_ptr<panecast::Presenter> presenter_;
  std::vector<uint8_t> palette_;
  std::vector<uint8_t> reference_;  // as the last packet left it
  int packets_ = 0;
  int split_frames_ = 0;
};

TEST_P(TwoProcessDecoding, AttendeeInAnotherProcessKeepsThePresentersPicture) {
  depth_ = GetParam();
  const Delivery deliveries[] = {
      {"whole packets", false, false},
      {"pieces", true, false},
      {"pieces drawn all at once", true, true},
  };
  for (const Delivery& d : deliveries) {
    SCOPED_TRACE(d.what);
    peer_ = std::make_unique<PeerProcess>("decoding_peer.exe", PeerArguments(d.draw_all_once));
    ASSERT_TRUE(peer_->started());
    PeerMessage ready;
    ASSERT_TRUE(peer_->pipe().Receive(&ready, kReplyTimeoutMs)) << peer_->pipe().failure();
    ASSERT_EQ(ready.kind, decoding_peer::kReady);

    presenter_ = std::make_unique<panecast::Presenter>();
    ASSERT_TRUE(presenter_->SetDepth(uint32_t(depth_)));
    packets_ = split_frames_ = 0;
    ScriptedDesktop desktop;
    ASSERT_EQ(CaptureAndDeliver(d.in_pieces), "") << "the key frame";
    ASSERT_EQ(packets_, 1);
    if (depth_ == 8) {
      ASSERT_EQ(palette_.size(), 3u * 256) << "an 8-bit key frame carries its palette";
    }
    // The attendee's window shows the attendee's picture, which the presenter sends only
    // after it has changed on the screen: it is always a packet behind.
    const std::vector<RECT> attendee_window = {kPeerWindow};
    ASSERT_EQ(decoding_test::ScreenMismatch(*presenter_, palette_, attendee_window), "")
        << "the key frame";
    for (const ScriptedDesktop::Step& step : ScriptedDesktop::Steps()) {
      step.act(desktop);
      for (int i = 0; i < ScriptedDesktop::CapturesPerStep(); ++i)
        ASSERT_EQ(CaptureAndDeliver(d.in_pieces), "") << step.what << ", capture " << i;
      ASSERT_EQ(decoding_test::ScreenMismatch(*presenter_, palette_, attendee_window), "")
          << step.what;
    }
    EXPECT_GT(packets_, int(ScriptedDesktop::Steps().size()));
    if (d.in_pieces) {
      EXPECT_GT(split_frames_, 0) << "no frame was split";
    }
    peer_.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, TwoProcessDecoding, ::testing::Values(8, 16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& depth) {
                           return "Depth" + std::to_string(depth.param);
                         });

}  // namespace
