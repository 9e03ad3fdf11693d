// Cutting a share packet into pieces of one screen band each.
//
// Group g is the g-th run of consecutive tiles with the same band index. Piece 0 carries
// the packet's whole header and its remote-control, palette and window-list sections;
// later pieces carry an 11-byte header with frame_seq + N and KeyFrame clear. Every piece
// carries its group's tiles unchanged; all but the last have MorePieces set, and the last
// also carries the window-cache and cursor sections. A packet of one group gives a piece
// equal to the packet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet/growable_buffer.h"

namespace panecast {

// Number of tile groups (pieces) in a packet, 0 when it has no tiles or is malformed.
uint32_t CountPieces(const uint8_t* packet, size_t length);

// Builds piece `index` of the packet into `out`. False, with `out` untouched, for a
// packet without tiles, a malformed packet or an index past the last group; false too
// when `out` cannot take the piece.
bool BuildPiece(const uint8_t* packet, size_t length, uint32_t index, GrowableBuffer& out);

}  // namespace panecast
