// Remote-control commands from the display window's mouse and keyboard messages, handed
// to the client's callback while this attendee is the one the presenter let in.
#include <cstring>

#include "attendee/attendee.h"
#include "packet/byte_io.h"
#include "presenter/presenter.h"

namespace panecast {

namespace {

constexpr uint8_t kMouseCommand = 1;
constexpr uint8_t kKeyCommand = 2;
constexpr uint32_t kCommandHeaderSize = 11;

}  // namespace

uint32_t Attendee::AssembleCommand(uint8_t kind, uint16_t message, uint16_t x, uint16_t y,
                                   uint16_t data) {
  uint8_t* out = outgoing_command_;
  out[0] = kind;
  StoreU16(out + 1, message);
  StoreU16(out + 3, x);
  StoreU16(out + 5, y);
  StoreU16(out + 7, data);
  StoreU16(out + 9, own_id_length_);
  std::memcpy(out + kCommandHeaderSize, own_id_, own_id_length_);
  return kCommandHeaderSize + own_id_length_;
}

void Attendee::SendMouseCommand(UINT message, POINT client, int16_t wheel_delta) {
  if (rc_state_ != RC_CONTROL && rc_state_ != RC_POINTER) return;
  if (!IdsMatch() || !command_proc_) return;
  // The same frame point that painting shows under the mouse.
  POINT offset = ScreenOffset();
  uint32_t length = AssembleCommand(kMouseCommand, uint16_t(message), uint16_t(client.x + offset.x),
                                    uint16_t(client.y + offset.y), uint16_t(wheel_delta));
  command_proc_(outgoing_command_, length, command_value_);
}

void Attendee::SendKeyCommand(UINT message, WPARAM wparam) {
  if (rc_state_ != RC_CONTROL || !IdsMatch() || !command_proc_) return;
  uint32_t length = AssembleCommand(kKeyCommand, uint16_t(message), uint8_t(wparam), 0, 0);
  command_proc_(outgoing_command_, length, command_value_);
}

}  // namespace panecast
