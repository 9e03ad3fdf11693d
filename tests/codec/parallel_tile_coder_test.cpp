// Failures while a frame's tiles are coded on worker threads end as they do on one
// thread: memory or the coder failing at any of their calls fails the frame, a coder
// failure requested for the n-th tile hits the n-th tile, and the next frame is whole.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "failure_injection.h"
#include "packet/packet_writer.h"
#include "presenter/parallel_tile_coder.h"
#include "test_pictures.h"

namespace panecast {
namespace {

using panecast_test::FailureInjection;
using Bytes = std::vector<uint8_t>;

struct Tile {
  TileHeader header;
  Bytes pixels;
};

// Tiles of several sizes and contents, more than the workers' slots hold at once.
std::vector<Tile> Frame() {
  std::vector<Tile> tiles;
  const uint8_t format = FormatByte(32, kCodingXorZlib);
  for (int i = 0; i < 9; ++i) {
    const int w = 37 + 61 * i, h = 5 + 3 * (i % 4);
    tiles.push_back({TileHeader{uint8_t(i), format, 0, uint16_t(20 * i), uint16_t(w),
                                uint16_t(h), 0},
                     i % 2 ? NoisePixels(w, h, 32, uint32_t(i)) : TextPixels(w, h, 32)});
  }
  return tiles;
}

// Codes the tiles into a packet as the capture does. The packet, or empty with the index
// of the tile whose BeginTile or EndTile failed (the tile count when Finish failed).
Bytes CodeFrame(ParallelTileCoder& coder, GrowableBuffer& buffer, const std::vector<Tile>& tiles,
                size_t* failed_tile) {
  PacketWriter writer(buffer);
  writer.Begin(7, 0, nullptr);
  writer.BeginTiles();
  for (size_t i = 0; i < tiles.size(); ++i) {
    uint8_t* room = coder.BeginTile(writer, tiles[i].header);
    if (room) std::memcpy(room, tiles[i].pixels.data(), tiles[i].pixels.size());
    if (!room || !coder.EndTile(writer)) {
      coder.Drop();
      *failed_tile = i;
      return {};
    }
  }
  *failed_tile = tiles.size();
  if (!coder.Finish(writer) || !writer.Finish()) return {};
  return Bytes(writer.data(), writer.data() + writer.size());
}

TEST(ParallelTileCoder, EveryFailureFailsTheFrameAndTheNextFrameIsWhole) {
  const std::vector<Tile> tiles = Frame();
  GrowableBuffer buffer;
  size_t failed_tile = 0;
  Bytes whole;
  {
    ParallelTileCoder one_thread(0);
    whole = CodeFrame(one_thread, buffer, tiles, &failed_tile);
    ASSERT_FALSE(whole.empty());
  }
  struct Case {
    FailurePoint point;
    int workers;
  };
  for (const Case c : {Case{FailurePoint::kCoding, 0}, Case{FailurePoint::kCoding, 2},
                       Case{FailurePoint::kRoom, 0}, Case{FailurePoint::kRoom, 2}}) {
    SCOPED_TRACE(std::string(c.point == FailurePoint::kCoding ? "coder" : "memory") + ", " +
                 std::to_string(c.workers) + " workers");
    ParallelTileCoder coder(c.workers);
    ASSERT_EQ(coder.workers(), c.workers);
    int failures = 0;
    for (int nth = 0;; ++nth) {
      SCOPED_TRACE("failing call " + std::to_string(nth));
      Bytes packet;
      bool fired;
      {
        FailureInjection failing(c.point, nth);
        packet = CodeFrame(coder, buffer, tiles, &failed_tile);
        fired = failing.fired();
      }
      if (!fired) {
        EXPECT_EQ(packet, whole);
        break;
      }
      ++failures;
      EXPECT_TRUE(packet.empty()) << "a frame with a failure went out";
      // The coder asks once per tile, in tile order, whichever thread compresses it.
      if (c.point == FailurePoint::kCoding) {
        EXPECT_EQ(failed_tile, size_t(nth));
      }
      EXPECT_EQ(CodeFrame(coder, buffer, tiles, &failed_tile), whole) << "the frame after";
    }
    if (c.point == FailurePoint::kCoding) {
      EXPECT_EQ(failures, int(tiles.size()));
    } else {
      EXPECT_GT(failures, int(tiles.size()));  // the pixels and the packet's room per tile
    }
  }
}

}  // namespace
}  // namespace panecast
