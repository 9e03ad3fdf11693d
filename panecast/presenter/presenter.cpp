#include "presenter/presenter.h"

#include <cstring>

#include "presenter/packet_pieces.h"

namespace panecast {

bool Presenter::SetDepth(uint32_t bits) {
  uint16_t depth = uint16_t(bits);
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  depth_ = depth;
  RequestKeyFrame();
  return true;
}

void Presenter::SetSharedProcesses(const uint32_t* ids, uint32_t count) {
  if (ids)
    shared_processes_.assign(ids, ids + count);
  else
    shared_processes_.clear();
  RequestKeyFrame();
}

bool Presenter::RecordRemoteControl(uint8_t state, const uint8_t* id, uint32_t id_length) {
  if (state < RC_CONTROL || state > RC_POINTER) return false;
  if (id_length > sizeof(rc_id_)) return false;
  if (state == RC_CONTROL || state == RC_POINTER) {
    if (!id || id_length == 0) return false;
    std::memcpy(rc_id_, id, id_length);
    rc_id_length_ = uint16_t(id_length);
  }
  rc_state_ = state;
  return true;
}

bool Presenter::RetrievePiece(const uint8_t* packet, uint32_t buffer_size, uint32_t index,
                              const uint8_t** piece, uint32_t* piece_length) {
  if (!packet) return false;
  // Our own packet is bounded by its real size; anything else by what the client says.
  const GrowableBuffer& own = capture_.packet();
  size_t length = packet == own.data() ? own.size() : buffer_size;
  if (!BuildPiece(packet, length, index, pieces_)) {
    // A piece of a packet that has it, not built: memory ran out.
    if (index < CountPieces(packet, length)) RequestKeyFrame();
    return false;
  }
  if (index > 0) capture_.AdvanceFrameSeq();
  *piece = pieces_.data();
  *piece_length = uint32_t(pieces_.size());
  return true;
}

}  // namespace panecast
