/*
 * Builds share packets and remote-control commands for the relay tests with the library's own
 * packet writer and command builder. MakePacket writes a header, an optional key-frame section, an
 * optional remote-control section and one tile of filler bytes.
 */
#include "share_packets.h"

#include <cstring>

#include "packet/packet_writer.h"
#include "remote/rc_command.h"

namespace relay_test {

std::vector<uint8_t> MakePacket(uint32_t seq, bool key_frame, bool more_pieces, size_t tile_bytes,
                                uint8_t rc_state, const std::string& rc_id) {
  panecast::GrowableBuffer buffer(4096);
  panecast::PacketWriter writer(buffer);
  panecast::KeyFrameFields key;
  key.screen_width = 64;
  key.screen_height = 48;
  // The timestamp is seq times ten, so seq 12 gives 120; a null pointer leaves out the key-frame
  // section.
  writer.Begin(seq, seq * 10, key_frame ? &key : nullptr);
  if (rc_state)
    writer.AddRemoteControl(rc_state, reinterpret_cast<const uint8_t*>(rc_id.data()),
                            uint16_t(rc_id.size()));
  writer.BeginTiles();
  panecast::TileHeader tile;
  tile.format = panecast::FormatByte(32, panecast::kCodingZlib);
  tile.width = tile.height = 8;
  uint8_t* data = writer.BeginTile(tile, tile_bytes);
  // Filler counts up from seq and wraps past 255, so packets with different sequence numbers
  // differ.
  for (size_t i = 0; i < tile_bytes; ++i) data[i] = uint8_t(seq + i);
  writer.EndTile(tile_bytes);
  writer.Finish();
  std::vector<uint8_t> packet(writer.data(), writer.data() + writer.size());
  // The more-pieces flag is set on the finished bytes, after Finish.
  if (more_pieces) packet[panecast::hdr::kFlags] |= panecast::kFlagMorePieces;
  return packet;
}

std::vector<uint8_t> MakeCommand(const std::string& id, uint16_t x) {
  panecast::RcCommand c;
  c.kind = panecast::kRcMouseCommand;
  c.message = panecast::kRcMouseMove;
  c.x = x;
  c.id = reinterpret_cast<const uint8_t*>(id.data());
  c.id_length = uint16_t(id.size());
  std::vector<uint8_t> out(panecast::kRcMaxCommandSize);
  // The buffer starts at the largest command size and is cut to the length BuildRcCommand returns.
  out.resize(panecast::BuildRcCommand(c, out.data(), out.size()));
  return out;
}

}  // namespace relay_test
