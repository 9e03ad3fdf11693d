/*
 * Builds every piece from a fresh parse of the whole packet. WalkGroups runs a TileReader over the
 * tile section, counting band runs and noting where the wanted run lies. BuildPiece then copies
 * the header and the sections that piece carries around a new tile-section head.
 */
#include "presenter/packet_pieces.h"

#include <cstring>

#include "packet/byte_io.h"
#include "packet/packet_reader.h"

namespace panecast {

namespace {

// A group's tiles as a byte range of the tile section.
struct Group {
  const uint8_t* begin = nullptr;
  size_t bytes = 0;
  uint16_t tiles = 0;
};

// Counts the groups of a tile section and, when `found` is given, finds group `wanted`.
uint32_t WalkGroups(const SectionSpan& tiles, uint32_t wanted, Group* found) {
  TileReader reader(tiles);
  uint32_t groups = 0;
  // -1 matches no band, so the first tile always opens group 1.
  int band = -1;
  size_t start = reader.offset();
  TileHeader h;
  const uint8_t* data;
  while (true) {
    size_t before = reader.offset();
    if (!reader.Next(&h, &data)) break;
    if (h.band != band) {
      band = h.band;
      ++groups;
      start = before;
      // groups counts from 1 and wanted from 0. With bands 0,0,2,0 and wanted 1, the found group
      // is the single band-2 tile, and the last band-0 tile opens group 3.
      if (found && groups == wanted + 1) *found = Group{tiles.data + start, 0, 0};
    }
    if (found && groups == wanted + 1) {
      // Recomputed after each tile, so the range ends with the group's last tile data.
      found->bytes = reader.offset() - start;
      ++found->tiles;
    }
  }
  // A tile section that does not hold the tiles it counts makes no pieces.
  if (!reader.ok()) return 0;
  return groups;
}

bool Append(GrowableBuffer& out, const SectionSpan& s) {
  // An absent section adds nothing and is not a failure.
  return !s || out.Append(s.data, s.length);
}

}  // namespace

uint32_t CountPieces(const uint8_t* packet, size_t length) {
  PacketView v;
  if (!ParsePacket(packet, length, &v) || !v.section(kSectionTiles)) return 0;
  return WalkGroups(v.section(kSectionTiles), 0, nullptr);
}

bool BuildPiece(const uint8_t* packet, size_t length, uint32_t index, GrowableBuffer& out) {
  PacketView v;
  if (!ParsePacket(packet, length, &v) || !v.section(kSectionTiles)) return false;
  Group group;
  uint32_t groups = WalkGroups(v.section(kSectionTiles), index, &group);
  if (index >= groups) return false;
  const bool last = index + 1 == groups;

  out.Clear();
  uint8_t mask;
  if (index == 0) {
    if (!out.Append(packet, v.header_length)) return false;
    // Cache and cursor wait for the last piece.
    mask = uint8_t(v.section_mask & ~(kSectionWindowCache | kSectionCursor));
    out.data()[hdr::kFlags] |= kFlagMorePieces;
    if (!Append(out, v.section(kSectionRemoteControl)) || !Append(out, v.section(kSectionPalette)) ||
        !Append(out, v.section(kSectionWindowList)))
      return false;
  } else {
    // Only the common bytes are copied, and the length byte is rewritten, since a key frame's
    // header is longer.
    if (!out.Append(packet, kHeaderLength)) return false;
    uint8_t* h = out.data();
    h[hdr::kHeaderLength] = uint8_t(kHeaderLength);
    h[hdr::kFlags] = uint8_t((h[hdr::kFlags] & ~kFlagKeyFrame) | kFlagMorePieces);
    mask = uint8_t(v.section_mask & kSectionTiles);
    // Piece 2 of frame 100 is numbered 102.
    StoreU32(h + hdr::kFrameSeq, v.frame_seq + index);
  }

  uint8_t* head = out.Extend(kTilesFixed);
  if (!head) return false;
  head[0] = kSectionTiles;
  StoreU32(head + 1, uint32_t(kTilesFixed + group.bytes));
  StoreU16(head + 5, group.tiles);
  if (!out.Append(group.begin, group.bytes)) return false;

  // With one group, piece 0 is also the last and gets every section.
  if (last) {
    out.data()[hdr::kFlags] &= uint8_t(~kFlagMorePieces);
    if (const SectionSpan& cache = v.section(kSectionWindowCache)) {
      mask |= kSectionWindowCache;
      if (!Append(out, cache)) return false;
    }
    if (const SectionSpan& cursor = v.section(kSectionCursor)) {
      mask |= kSectionCursor;
      if (!Append(out, cursor)) return false;
    }
  }
  // Written last, once every bit this piece carries is known.
  out.data()[hdr::kSectionMask] = mask;
  return true;
}

}  // namespace panecast
