// Whom the presenter lets drive it, as the latest remote-control section tells, and
// whether that is this attendee: the state, the controller's id and the attendee's own
// id. Mouse commands may go to the presenter in RC_CONTROL and RC_POINTER, key commands
// only in RC_CONTROL, and only from the attendee the section names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet/packet_layout.h"
#include "remote/rc_command.h"

namespace panecast {

class ControlGrant {
 public:
  // False for a null, empty or over-long id; otherwise the own id is replaced. A longer
  // id than 512 bytes is refused: a cut id could match another attendee.
  bool SetOwnId(const uint8_t* id, uint32_t length);
  // A packet's remote-control record. For RC_CONTROL and RC_POINTER the id replaces the
  // controller id; other states keep it. An id over 512 bytes is refused and nothing
  // changes, for the same reason.
  bool Set(uint8_t state, const uint8_t* id, uint32_t length);

  uint8_t state() const { return state_; }
  const uint8_t* controller_id() const { return controller_id_; }
  uint16_t controller_id_length() const { return controller_id_length_; }
  bool IdsMatch() const;
  // This attendee drives the presenter: RC_CONTROL with its id.
  bool Controls() const { return state_ == RC_CONTROL && IdsMatch(); }
  bool SendsMouse() const { return (state_ == RC_CONTROL || state_ == RC_POINTER) && IdsMatch(); }
  bool SendsKeys() const { return Controls(); }

  // Writes `command` with the own id as its sender into `out`, `capacity` bytes. Returns
  // its length, or 0 when this attendee may not send a command of its kind now or it
  // does not fit.
  size_t BuildCommand(RcCommand command, uint8_t* out, size_t capacity) const;

 private:
  uint8_t state_ = RC_IDLE;
  uint8_t controller_id_[kRcMaxIdLength] = {};
  uint16_t controller_id_length_ = 0;
  uint8_t own_id_[kRcMaxIdLength] = {};
  uint16_t own_id_length_ = 0;
};

}  // namespace panecast
