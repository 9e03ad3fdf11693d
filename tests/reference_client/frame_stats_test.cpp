// The attendee's closing figures: frames by kind, bytes, and window moves that the window
// caches repaint, read from packets written the way the presenter writes them.
#include "frame_stats.h"

#include <gtest/gtest.h>

#include <vector>

#include "packet/growable_buffer.h"
#include "packet/packet_writer.h"

namespace panecast_client {
namespace {

using namespace panecast;

struct Window {
  uint32_t id;
  int16_t left, top;
  uint16_t width, height;
  uint8_t show_state = kShownNormal;
};

// A packet with a window list naming every window with its size (none for no windows, as
// in the later pieces of a frame), and one 24-bit tile.
// Pieces after a frame's first have the short header without the key-frame flag, as the
// presenter cuts them.
enum class Piece { kWhole, kFirst, kLater, kLast };

std::vector<uint8_t> Packet(uint32_t seq, bool key, const std::vector<Window>& windows,
                            Piece piece = Piece::kWhole) {
  GrowableBuffer buffer;
  PacketWriter writer(buffer);
  KeyFrameFields fields;
  fields.screen_width = 800;
  fields.screen_height = 600;
  writer.Begin(seq, 0, key ? &fields : nullptr);
  if (!windows.empty()) {
    writer.BeginWindowList(0);
    for (const Window& w : windows) writer.AddWindowEntry(w.id, false, w.show_state, w.left, w.top);
    for (const Window& w : windows) writer.AddRegionRecord(w.id, w.width, w.height, nullptr, 0);
  }
  writer.BeginTiles();
  TileHeader tile;
  tile.format = FormatByte(24, kCodingZlib);
  tile.width = tile.height = 1;
  writer.BeginTile(tile, 8);
  writer.EndTile(8);
  EXPECT_TRUE(writer.Finish());
  std::vector<uint8_t> packet(writer.data(), writer.data() + writer.size());
  if (piece == Piece::kFirst || piece == Piece::kLater) packet[hdr::kFlags] |= kFlagMorePieces;
  return packet;
}

TEST(FrameStats, CountsFramesBytesAndOnlyTheMovesTheCachesRepaint) {
  FrameStats stats;
  const std::vector<std::vector<uint8_t>> packets = {
      // Key frame: nothing before it is predicted into it.
      Packet(0, true, {{1, 10, 10, 100, 50}, {2, 300, 300, 40, 40}, {3, 0, 0, 20, 20}}),
      // Window 1 moves (counted); window 2 changes size (not predicted); 3 is minimised.
      Packet(1, false, {{1, 30, 40, 100, 50}, {2, 300, 300, 41, 40}, {3, 5, 5, 20, 20, 2}}),
      // A piece that is not the frame's last: bytes only, the frame ends later.
      Packet(2, false, {{1, 30, 40, 100, 50}, {2, 300, 300, 41, 40}, {3, 5, 5, 20, 20, 2}},
             Piece::kFirst),
      // Window 2 moves; 3 is restored elsewhere from minimised, which is no move.
      Packet(2, false, {{1, 30, 40, 100, 50}, {2, 310, 300, 41, 40}, {3, 9, 9, 20, 20}}),
      // A new key frame in two pieces, with window 1 elsewhere: not a move.
      Packet(3, true, {{1, 500, 400, 100, 50}}, Piece::kFirst),
      Packet(4, false, {}, Piece::kLater),
      Packet(5, false, {}, Piece::kLast),
  };
  uint64_t bytes = 0;
  for (const auto& p : packets) {
    stats.Add(p.data(), p.size());
    bytes += p.size();
  }
  EXPECT_EQ(stats.frames(), 4u);
  EXPECT_EQ(stats.key_frames(), 2u);
  EXPECT_EQ(stats.bytes(), bytes);
  EXPECT_EQ(stats.moves(), 2u);
  EXPECT_EQ(stats.moved_pixels(), 100u * 50u + 41u * 40u);
  EXPECT_EQ(stats.depth(), 24);
  EXPECT_NE(stats.Summary().find("2 window moves"), std::string::npos) << stats.Summary();
}

TEST(FrameStats, DamagedPacketsCountAsBytesOnly) {
  FrameStats stats;
  std::vector<uint8_t> packet = Packet(0, true, {{1, 10, 10, 100, 50}});
  const std::vector<uint8_t> cut(packet.begin(), packet.begin() + packet.size() / 2);
  stats.Add(cut.data(), cut.size());
  stats.Add(packet.data(), 3);
  EXPECT_EQ(stats.frames(), 0u);
  EXPECT_EQ(stats.bytes(), cut.size() + 3);
  EXPECT_EQ(stats.moves(), 0u);
}

}  // namespace
}  // namespace panecast_client
