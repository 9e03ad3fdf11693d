// A presenter over a scripted desktop whose tiles are compressed on worker threads sends
// the packets of one that codes every tile itself, byte for byte, whole and in pieces,
// at every depth and coding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet/growable_buffer.h"
#include "presenter/packet_pieces.h"
#include "scene_presenter.h"

namespace panecast {
namespace {

using panecast_test::SceneWindow;
using panecast_test::ScenePresenter;
using panecast_test::WindowStyle;

using Bytes = std::vector<uint8_t>;

// Each packet of the scene followed by its pieces.
std::vector<Bytes> ScenePackets(int depth, TileCoding coding, int workers) {
  // 300 rows: 16 bands of 18 rows and a 17th of 12. Odd widths give rows with padding.
  ScenePresenter scene(481, 300, depth, coding, workers);
  scene.windows() = {SceneWindow{0xA1, {30, 20, 251, 190}, 3, WindowStyle::kText},
                     SceneWindow{0xB2, {150, 90, 437, 287}, 5},
                     SceneWindow{0xC3, {0, 0, 481, 300}, 7, WindowStyle::kText}};
  scene.set_foreground(0xA1);
  scene.set_cursor(5, 60, 60, true);
  std::vector<Bytes> out;
  GrowableBuffer piece;
  for (int frame = 0; frame < 5; ++frame) {
    if (frame > 0) {
      // A window dragged, another's content changing, the cursor moving.
      scene.windows()[1].rect.left += 13 * frame;
      scene.windows()[1].rect.right += 13 * frame;
      ++scene.windows()[0].version;
      ++scene.windows()[2].version;
      scene.set_cursor(5, 60 + 30 * frame, 60, true);
      scene.advance_ticks(300);
    }
    EXPECT_TRUE(scene.Capture());
    const Bytes packet = scene.packet_bytes();
    out.push_back(packet);
    for (uint32_t i = 0; i < CountPieces(packet.data(), packet.size()); ++i) {
      EXPECT_TRUE(BuildPiece(packet.data(), packet.size(), i, piece));
      out.emplace_back(piece.data(), piece.data() + piece.size());
    }
  }
  return out;
}

TEST(ParallelCoding, WorkersSendTheBytesOneThreadSends) {
  struct Case {
    int depth;
    TileCoding coding;
  };
  const Case cases[] = {{8, kCodingXorZlib},  {16, kCodingXorZlib}, {24, kCodingXorZlib},
                        {32, kCodingXorZlib}, {32, kCodingZlib},    {24, kCodingJpeg}};
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth) + ", coding " + std::to_string(c.coding));
    const std::vector<Bytes> one_thread = ScenePackets(c.depth, c.coding, 0);
    ASSERT_GT(one_thread.size(), 5u * 3) << "every packet should come in several pieces";
    for (int workers : {2, ParallelTileCoder::kMaxWorkers}) {
      const std::vector<Bytes> parallel = ScenePackets(c.depth, c.coding, workers);
      ASSERT_EQ(parallel.size(), one_thread.size()) << workers << " workers";
      for (size_t i = 0; i < one_thread.size(); ++i)
        EXPECT_TRUE(parallel[i] == one_thread[i])
            << workers << " workers: packet or piece " << i << " differs";
    }
  }
}

}  // namespace
}  // namespace panecast
