#include "attendee/attendee.h"

#include <cstring>

#include "presenter/presenter.h"

namespace panecast {

bool Attendee::SetOwnId(const uint8_t* id, uint32_t length) {
  // A longer id than the 512-byte area is refused: a cut id could match another attendee.
  if (!id || length == 0 || length > sizeof(own_id_)) return false;
  std::memset(own_id_, 0, sizeof(own_id_));
  std::memcpy(own_id_, id, length);
  own_id_length_ = uint16_t(length);
  return true;
}

bool Attendee::GetRemoteControlStatus(uint8_t* state, uint8_t* buffer, uint32_t* size) const {
  if (!state) return false;
  *state = rc_state_;
  if (rc_state_ != RC_CONTROL && rc_state_ != RC_POINTER) return true;
  if (!size) return false;
  if (!buffer) {
    *size = controller_id_length_;
    return true;
  }
  if (*size < controller_id_length_) {
    *size = controller_id_length_;
    return false;
  }
  std::memset(buffer, 0, *size);
  std::memcpy(buffer, controller_id_, controller_id_length_);
  *size = controller_id_length_;
  return true;
}

}  // namespace panecast
