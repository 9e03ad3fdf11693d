// The attendee: the viewing side of a share session, one per process.
#pragma once

#include <cstdint>

#include "panecast_api.h"

namespace panecast {

class Attendee {
 public:
  Attendee() = default;
  virtual ~Attendee() = default;
  Attendee(const Attendee&) = delete;
  Attendee& operator=(const Attendee&) = delete;

  // False for a null, empty or over-long id; otherwise the own-id buffer is cleared and refilled.
  bool SetOwnId(const uint8_t* id, uint32_t length);
  void SetCommandProc(PanecastCommandProc proc, uint32_t value) {
    command_proc_ = proc;
    command_value_ = value;
  }
  void set_draw_all_once(bool on) { draw_all_once_ = on; }

  // Remote-control state and controller id as the packets told them, with the export's
  // rules for a missing or short buffer.
  bool GetRemoteControlStatus(uint8_t* state, uint8_t* buffer, uint32_t* size) const;

 private:
  uint8_t own_id_[512] = {};
  uint16_t own_id_length_ = 0;
  PanecastCommandProc command_proc_ = nullptr;
  uint32_t command_value_ = 0;
  bool draw_all_once_ = false;
  uint8_t rc_state_ = 3;  // RC_IDLE
  uint8_t controller_id_[512] = {};
  uint16_t controller_id_length_ = 0;
};

}  // namespace panecast
