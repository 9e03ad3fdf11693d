// Cutting packets into one piece per band.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "packet/byte_io.h"
#include "packet/packet_reader.h"
#include "packet/packet_writer.h"
#include "presenter/packet_pieces.h"

namespace panecast {
namespace {

using Bytes = std::vector<uint8_t>;

// One tile for MakePacket to write: the band it belongs to, the byte its data is filled with, and
// how many data bytes it has.
struct TileSpec {
  uint8_t band;
  uint8_t fill;
  size_t length;
};

// A packet with every section and the given tiles (band, data byte, data length).
Bytes MakePacket(bool key, uint32_t frame_seq, const std::vector<TileSpec>& tiles,
                 bool trailing_sections = true) {
  GrowableBuffer buf;
  PacketWriter w(buf);
  KeyFrameFields k;
  k.screen_width = 1024;
  k.screen_height = 768;
  // A null key-field pointer makes a difference frame, so the same helper builds both kinds; the
  // tests below see the key fields as the 10 bytes after an 11-byte header, giving 21.
  w.Begin(frame_seq, 1234, key ? &k : nullptr);
  w.AddRemoteControl(1, reinterpret_cast<const uint8_t*>("id"), 2);
  if (key) {
    // The palette section goes only into key frames, so its presence depends on `key` just as the
    // key fields do.
    uint8_t palette[768] = {};
    w.AddPalette(palette);
  }
  w.BeginWindowList(7);
  w.AddWindowEntry(7, false, 1, 0, 0);
  w.AddRegionRecord(7, 100, 100, nullptr, 0);
  // With no tiles the tiles section is left out entirely, which is the case CountPieces answers
  // with 0.
  if (!tiles.empty()) {
    w.BeginTiles();
    for (const TileSpec& t : tiles) {
      // The tile's row is set to band * 48, so every tile sits at the top of its own band.
      TileHeader h{t.band, 0x21, 0, uint16_t(t.band * 48), 10, 10, 0};
      // Filling each tile with its own byte lets the reassembly check tell tiles apart by content
      // as well as by band and order.
      std::memset(w.BeginTile(h, t.length), t.fill, t.length);
      w.EndTile(t.length);
    }
  }
  // Leaving out the window cache and cursor lets a test see the last piece carry nothing but its
  // tiles.
  if (trailing_sections) {
    w.AddCacheEntry(7, 1);
    CursorHead c;
    c.cursor_id = 9;
    w.AddCursor(c, nullptr, nullptr);
  }
  // A failed Finish is reported but does not stop the helper, so the test goes on with whatever
  // bytes were written.
  EXPECT_TRUE(w.Finish());
  return Bytes(w.data(), w.data() + w.size());
}

// Builds piece `index` and reports the index if BuildPiece refuses it; the bytes are returned
// either way.
Bytes Piece(const Bytes& packet, uint32_t index) {
  GrowableBuffer out;
  EXPECT_TRUE(BuildPiece(packet.data(), packet.size(), index, out)) << "piece " << index;
  return Bytes(out.data(), out.data() + out.size());
}

// The tiles of a packet or piece as (band, data) pairs.
std::vector<std::pair<uint8_t, Bytes>> Tiles(const Bytes& p) {
  std::vector<std::pair<uint8_t, Bytes>> result;
  PacketView v;
  EXPECT_TRUE(ParsePacket(p.data(), p.size(), &v));
  TileReader r(v.section(kSectionTiles));
  TileHeader h;
  const uint8_t* d;
  while (r.Next(&h, &d)) result.emplace_back(h.band, Bytes(d, d + h.data_length));
  EXPECT_TRUE(r.ok());
  return result;
}

// Two tiles in each of 16 bands give 32 tiles, which must come out as 16 pieces, one per band,
// each keeping its two tiles in order.
TEST(PacketPiecesTest, KeyFrameOfSixteenBands) {
  std::vector<TileSpec> specs;
  for (uint8_t band = 0; band < 16; ++band) {
    specs.push_back({band, uint8_t(band + 1), 30});
    specs.push_back({band, uint8_t(band + 100), 5});
  }
  Bytes packet = MakePacket(true, 0, specs);
  ASSERT_EQ(CountPieces(packet.data(), packet.size()), 16u);

  auto all_tiles = Tiles(packet);
  std::vector<std::pair<uint8_t, Bytes>> reassembled;
  for (uint32_t i = 0; i < 16; ++i) {
    Bytes piece = Piece(packet, i);
    PacketView v;
    ASSERT_TRUE(ParsePacket(piece.data(), piece.size(), &v)) << i;
    EXPECT_EQ(v.total_length, piece.size());
    // Each piece takes the packet's sequence number plus its index, so piece i of a packet
    // numbered 0 is numbered i.
    EXPECT_EQ(v.frame_seq, i);
    // Only the first piece keeps the key-frame fields (21-byte header); every later piece has the
    // plain 11-byte header and is not a key frame.
    EXPECT_EQ(v.header_length, i == 0 ? 21u : 11u);
    EXPECT_EQ(v.key_frame, i == 0);
    // The more-pieces flag is set on pieces 0 to 14 and cleared on piece 15, which tells the
    // receiver the frame is complete.
    EXPECT_EQ((v.flags & kFlagMorePieces) != 0, i != 15) << i;
    uint8_t want = kSectionTiles;
    // The sections ahead of the tiles travel with the first piece and those after the tiles with
    // the last, so piece 0 and piece 15 each carry extra bits.
    if (i == 0) want |= kSectionRemoteControl | kSectionPalette | kSectionWindowList;
    if (i == 15) want |= kSectionWindowCache | kSectionCursor;
    EXPECT_EQ(v.section_mask, want) << i;
    if (i == 0) {
      // Bytes 11 to 20 of piece 0 are the packet's key fields, copied unchanged.
      EXPECT_EQ(std::memcmp(piece.data() + 11, packet.data() + 11, 10), 0) << "key fields kept";
    }
    for (auto& t : Tiles(piece)) {
      EXPECT_EQ(t.first, i);
      reassembled.push_back(t);
    }
  }
  // Joining the pieces' tiles in piece order must give back the packet's own tile list.
  EXPECT_EQ(reassembled, all_tiles) << "tiles byte-for-byte equal, in order";
  GrowableBuffer out;
  // Index 16 is one past the last piece: it is refused and the output buffer stays empty.
  EXPECT_FALSE(BuildPiece(packet.data(), packet.size(), 16, out));
  EXPECT_EQ(out.size(), 0u);
}

// When every tile is in one band (band 5 here), the single piece is the packet itself, byte for
// byte, for key and difference frames alike.
TEST(PacketPiecesTest, OneGroupGivesThePacketItself) {
  for (bool key : {true, false}) {
    Bytes packet = MakePacket(key, 77, {{5, 1, 40}, {5, 2, 3}});
    ASSERT_EQ(CountPieces(packet.data(), packet.size()), 1u);
    EXPECT_EQ(Piece(packet, 0), packet);
  }
}

TEST(PacketPiecesTest, SequenceNumbersAndTrailingSections) {
  // Bands 0, 4, 4 and 9 give three pieces, one per band that is present, and band 4's two tiles
  // share piece 1.
  Bytes packet = MakePacket(false, 40, {{0, 1, 3}, {4, 2, 3}, {4, 3, 3}, {9, 4, 3}});
  ASSERT_EQ(CountPieces(packet.data(), packet.size()), 3u);
  // The packet is numbered 40, so its pieces are numbered 40, 41 and 42.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(PacketFrameSeq(Piece(packet, i).data()), 40 + i);
  EXPECT_EQ(Tiles(Piece(packet, 1)).size(), 2u);

  // Without trailing sections the last piece carries just its tiles.
  Bytes plain = MakePacket(false, 1, {{0, 1, 3}, {1, 1, 3}}, false);
  Bytes last = Piece(plain, 1);
  // Byte 10 is the section mask, so only the tiles bit may be set.
  EXPECT_EQ(last[10], kSectionTiles);
  // The size is an 11-byte header, then 7 and 14 bytes ahead of the tile's 3 data bytes.
  EXPECT_EQ(last.size(), 11u + 7 + 14 + 3);
}

TEST(PacketPiecesTest, RefusesPacketsWithoutTilesOrMalformed) {
  // A packet without tiles has no pieces, and asking for piece 0 of it is refused.
  Bytes no_tiles = MakePacket(false, 0, {});
  EXPECT_EQ(CountPieces(no_tiles.data(), no_tiles.size()), 0u);
  GrowableBuffer out;
  EXPECT_FALSE(BuildPiece(no_tiles.data(), no_tiles.size(), 0, out));

  Bytes packet = MakePacket(true, 0, {{0, 1, 3}, {1, 1, 3}});
  // Every strict prefix of a valid packet, the empty one included, must count 0 pieces and build
  // none.
  for (size_t len = 0; len < packet.size(); ++len) {
    Bytes cut(packet.begin(), packet.begin() + len);
    EXPECT_EQ(CountPieces(cut.data(), cut.size()), 0u) << len;
    EXPECT_FALSE(BuildPiece(cut.data(), cut.size(), 0, out)) << len;
  }
}

}  // namespace
}  // namespace panecast
