#include "remote/rc_replay.h"

namespace panecast {

uint32_t MouseFlagsForMessage(uint16_t message) {
  switch (message) {
    case kRcMouseMove:
      return kMouseMove;
    case kRcLeftDown:
    case kRcLeftDoubleClick:
      return kMouseLeftDown;
    case kRcLeftUp:
      return kMouseLeftUp;
    case kRcRightDown:
    case kRcRightDoubleClick:
      return kMouseRightDown;
    case kRcRightUp:
      return kMouseRightUp;
    case kRcMiddleDown:
    case kRcMiddleDoubleClick:
      return kMouseMiddleDown;
    case kRcMiddleUp:
      return kMouseMiddleUp;
    case kRcMouseWheel:
      return kMouseWheel;
    default:
      return 0;
  }
}

int32_t ScaleToAbsolute(uint16_t pixel, double scale) {
  // The system pins absolute positions to the screen's edges anyway; clamping first keeps
  // a degenerate factor (a one-pixel screen gives infinity) from overflowing the cast.
  double absolute = pixel * scale;
  if (!(absolute > 0)) return 0;
  return absolute < 65535.0 ? int32_t(absolute) : 65535;
}

MouseReplay MouseReplayFor(const RcCommand& command, double scale_x, double scale_y) {
  MouseReplay r;
  r.flags = MouseFlagsForMessage(command.message) | kMouseAbsolute;
  r.x = ScaleToAbsolute(command.x, scale_x);
  r.y = ScaleToAbsolute(command.y, scale_y);
  r.data = command.message == kRcMouseWheel ? uint32_t(int32_t(command.wheel_delta()))
                                            : command.data;
  return r;
}

KeyReplay KeyReplayFor(const RcCommand& command) {
  KeyReplay r;
  r.virtual_key = command.virtual_key;
  r.scan_code = command.virtual_key;
  r.flags = command.message == kRcKeyUp ? kKeyEventKeyUp : 0;
  return r;
}

}  // namespace panecast
