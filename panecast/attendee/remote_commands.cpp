// Remote-control commands from the display window's mouse and keyboard messages, handed
// to the client's callback while this attendee is the one the presenter let in.
#include "attendee/attendee.h"
#include "remote/rc_command.h"

namespace panecast {

void Attendee::SendCommand(const RcCommand& command) {
  if (!command_proc_) return;
  size_t length = grant_.BuildCommand(command, outgoing_command_, sizeof(outgoing_command_));
  if (length) command_proc_(outgoing_command_, uint32_t(length), command_value_);
}

void Attendee::SendMouseCommand(UINT message, POINT client, int16_t wheel_delta) {
  // The same frame point that painting shows under the mouse.
  POINT offset = ScreenOffset();
  RcCommand command;
  command.kind = kRcMouseCommand;
  command.message = uint16_t(message);
  command.x = uint16_t(client.x + offset.x);
  command.y = uint16_t(client.y + offset.y);
  command.data = uint16_t(wheel_delta);
  SendCommand(command);
}

void Attendee::SendKeyCommand(UINT message, WPARAM wparam) {
  RcCommand command;
  command.kind = kRcKeyCommand;
  command.message = uint16_t(message);
  command.virtual_key = uint8_t(wparam);
  SendCommand(command);
}

}  // namespace panecast
