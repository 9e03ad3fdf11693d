/*
 * Keeps this attendee's own id and the controller id from remote-control records, and builds
 * commands only when the state allows their kind and the two ids match.
 */
#include "attendee/control_grant.h"

#include <cstring>

namespace panecast {

bool ControlGrant::SetOwnId(const uint8_t* id, uint32_t length) {
  if (!id || length == 0 || length > sizeof(own_id_)) return false;
  // Zeroing first leaves no bytes of a longer earlier id past the new length.
  std::memset(own_id_, 0, sizeof(own_id_));
  std::memcpy(own_id_, id, length);
  own_id_length_ = uint16_t(length);
  return true;
}

bool ControlGrant::Set(uint8_t state, const uint8_t* id, uint32_t length) {
  if (state == RC_CONTROL || state == RC_POINTER) {
    if (length > sizeof(controller_id_) || (length && !id)) return false;
    std::memset(controller_id_, 0, sizeof(controller_id_));
    // An empty id is accepted and leaves the controller id all zero with length 0.
    if (length) std::memcpy(controller_id_, id, length);
    controller_id_length_ = uint16_t(length);
  }
  state_ = state;
  return true;
}

bool ControlGrant::IdsMatch() const {
  // Lengths are compared first, so memcmp reads only own_id_length_ bytes, which both buffers
  // hold.
  return own_id_length_ == controller_id_length_ &&
         std::memcmp(own_id_, controller_id_, own_id_length_) == 0;
}

size_t ControlGrant::BuildCommand(RcCommand command, uint8_t* out, size_t capacity) const {
  const bool allowed = command.kind == kRcKeyCommand ? SendsKeys() : SendsMouse();
  if (!allowed) return 0;
  // The sender is always this attendee's own id, whatever id the caller put in command.
  command.id = own_id_;
  command.id_length = own_id_length_;
  return BuildRcCommand(command, out, capacity);
}

}  // namespace panecast
