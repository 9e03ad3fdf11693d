#include "presenter/presenter.h"

#include <cstring>

namespace panecast {

bool Presenter::SetDepth(uint32_t bits) {
  uint16_t depth = uint16_t(bits);
  if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  depth_ = depth;
  restart_ = true;
  return true;
}

void Presenter::SetSharedProcesses(const uint32_t* ids, uint32_t count) {
  if (ids)
    shared_processes_.assign(ids, ids + count);
  else
    shared_processes_.clear();
  restart_ = true;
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

}  // namespace panecast
