// How the presenter replays a remote-control command as system input: the event flags,
// absolute coordinates and data word for a mouse command, the key code and flags for a
// key command. The Windows side hands these values to mouse_event / keybd_event.
#pragma once

#include <cstdint>

#include "remote/rc_command.h"

namespace panecast {

// The input-injection flag values, fixed by the system.
enum MouseEventFlag : uint32_t {
  kMouseMove = 0x0001,
  kMouseLeftDown = 0x0002,
  kMouseLeftUp = 0x0004,
  kMouseRightDown = 0x0008,
  kMouseRightUp = 0x0010,
  kMouseMiddleDown = 0x0020,
  kMouseMiddleUp = 0x0040,
  kMouseWheel = 0x0800,
  kMouseAbsolute = 0x8000,
};
constexpr uint32_t kKeyEventKeyUp = 0x0002;

struct MouseReplay {
  uint32_t flags = 0;  // includes kMouseAbsolute
  int32_t x = 0;       // absolute coordinates, 0..65535 across the screen
  int32_t y = 0;
  uint32_t data = 0;   // the wheel delta, sign-extended, for WM_MOUSEWHEEL
};

struct KeyReplay {
  uint8_t virtual_key = 0;
  uint8_t scan_code = 0;
  uint32_t flags = 0;
};

// The event flags a mouse message replays as; a double click replays as a button-down.
// 0 for a message that is not a mouse message.
uint32_t MouseFlagsForMessage(uint16_t message);

// Screen pixel times the presenter's scale factor (65535 / (extent - 1)), truncated and
// kept within 0..65535.
int32_t ScaleToAbsolute(uint16_t pixel, double scale);

MouseReplay MouseReplayFor(const RcCommand& command, double scale_x, double scale_y);
KeyReplay KeyReplayFor(const RcCommand& command);

}  // namespace panecast
