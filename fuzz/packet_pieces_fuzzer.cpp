// Cuts any bytes into pieces, as RetrieveSmallPacket does with whatever packet and index
// a client hands it, and checks what the splitter promises by reading the packet and
// every piece back with the packet reader:
//  - an index below CountPieces builds a piece; any other is refused and leaves the piece
//    buffer as it was;
//  - every piece is a packet that parses to its last byte;
//  - piece 0 keeps the packet's header and its remote-control, palette and window-list
//    sections; later pieces have an 11-byte header, frame_seq + N and KeyFrame clear;
//  - all but the last piece have MorePieces set, and the last carries the window-cache
//    and cursor sections;
//  - each piece holds one run of tiles of one band, and the pieces' tiles in order are
//    the packet's tiles byte for byte.
// The packet is copied to a buffer of its own size and pieces grow byte by byte, so a
// read past the packet or a write past a piece is caught.
//
// Input: the piece index (32-bit little-endian), then the packet.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "packet/byte_io.h"
#include "packet/growable_buffer.h"
#include "packet/packet_reader.h"
#include "presenter/packet_pieces.h"

using namespace panecast;

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

bool SameSection(const SectionSpan& a, const SectionSpan& b) {
  if (!a || !b) return !a && !b;
  return a.length == b.length && std::memcmp(a.data, b.data, a.length) == 0;
}

// One tile, header and data, as a byte range of its section.
struct TileBytes {
  const uint8_t* begin;
  size_t length;
  uint8_t band;
};

// The tiles a tile section counts; false when it does not hold them.
bool ReadTiles(const SectionSpan& section, std::vector<TileBytes>* tiles, size_t* end) {
  tiles->clear();
  TileReader reader(section);
  TileHeader h;
  const uint8_t* data;
  size_t start = reader.offset();
  while (reader.Next(&h, &data)) {
    tiles->push_back({section.data + start, reader.offset() - start, h.band});
    start = reader.offset();
  }
  *end = start;
  return reader.ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t index = LoadU32(data);
  const std::vector<uint8_t> packet(data + 4, data + size);
  const uint32_t pieces = CountPieces(packet.data(), packet.size());

  GrowableBuffer piece(1);
  const uint8_t before[] = {0x5A, 0xA5, 0x5A};
  piece.Append(before, sizeof before);
  const bool built = BuildPiece(packet.data(), packet.size(), index, piece);
  Check(built == (index < pieces));
  if (!built)
    Check(piece.size() == sizeof before && std::memcmp(piece.data(), before, sizeof before) == 0);
  if (pieces == 0) return 0;

  PacketView whole;
  Check(ParsePacket(packet.data(), packet.size(), &whole));
  std::vector<TileBytes> expected, got;
  size_t end;
  Check(ReadTiles(whole.section(kSectionTiles), &expected, &end));
  const uint8_t kept_flags = uint8_t(~(kFlagKeyFrame | kFlagMorePieces));
  size_t next = 0;
  int band = -1;
  for (uint32_t i = 0; i < pieces; ++i) {
    Check(BuildPiece(packet.data(), packet.size(), i, piece));
    PacketView v;
    Check(ParsePacket(piece.data(), piece.size(), &v) && v.total_length == piece.size());
    const bool first = i == 0, last = i + 1 == pieces;

    if (first) {
      Check(v.header_length == whole.header_length && v.key_frame == whole.key_frame);
      Check(std::memcmp(piece.data() + hdr::kFrameSeq, packet.data() + hdr::kFrameSeq, 8) == 0);
      Check(std::memcmp(piece.data() + kHeaderLength, packet.data() + kHeaderLength,
                        whole.header_length - kHeaderLength) == 0);
    } else {
      Check(v.header_length == kHeaderLength && !v.key_frame);
      Check(v.frame_seq == whole.frame_seq + i && v.present_time == whole.present_time);
    }
    Check(((v.flags & kFlagMorePieces) != 0) == !last);
    Check((v.flags & kept_flags) == (whole.flags & kept_flags));

    const SectionSpan none;
    for (SectionKind kind : {kSectionRemoteControl, kSectionPalette, kSectionWindowList})
      Check(SameSection(v.section(kind), first ? whole.section(kind) : none));
    for (SectionKind kind : {kSectionWindowCache, kSectionCursor})
      Check(SameSection(v.section(kind), last ? whole.section(kind) : none));

    const SectionSpan& tiles = v.section(kSectionTiles);
    Check(ReadTiles(tiles, &got, &end) && !got.empty() && end == tiles.length);
    Check(got.front().band != band);
    band = got.front().band;
    for (const TileBytes& t : got) {
      Check(t.band == band && next < expected.size());
      const TileBytes& e = expected[next++];
      Check(t.length == e.length && std::memcmp(t.begin, e.begin, t.length) == 0);
    }
  }
  Check(next == expected.size());
  return 0;
}
