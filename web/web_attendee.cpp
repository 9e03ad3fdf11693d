/*
 * Exposes one attendee's packet decoder, pixel display and control grant to a page as C functions,
 * which are kept exported under Emscripten. Each packet is copied into a reused buffer and applied
 * to the display. pc_take_shown copies the changed rectangle into an RGBA buffer sized to the
 * frame. Commands are written into a fixed per-attendee buffer that the page reads through
 * pc_command. Every call needs the pointer that pc_create returned.
 */
#include "web_attendee.h"

#include <algorithm>
#include <new>

#include "attendee/desktop_decoder.h"
#include "attendee/pixel_display.h"
#include "packet/growable_buffer.h"
#include "remote/rc_command.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define PC_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define PC_EXPORT
#endif

namespace {

// 64 << 20 is 67,108,864 bytes, the largest length pc_packet_room accepts.
constexpr uint32_t kMaxPacket = 64u << 20;

}  // namespace

// The packet and RGBA buffers are reused across calls. command holds the last built command and
// shown holds the last reported rectangle.
struct PcAttendee {
  panecast::PixelDisplay display;
  panecast::DesktopDecoder decoder;
  panecast::GrowableBuffer packet{256 * 1024};
  panecast::GrowableBuffer rgba{1 << 20};
  uint8_t own_id[panecast::kRcMaxIdLength] = {};
  uint8_t command[panecast::kRcMaxCommandSize] = {};
  int32_t shown[4] = {};
};

extern "C" {

// nothrow makes a failed allocation return null to the page instead of throwing across the C
// boundary.
PC_EXPORT PcAttendee* pc_create(void) { return new (std::nothrow) PcAttendee; }

PC_EXPORT void pc_destroy(PcAttendee* attendee) { delete attendee; }

PC_EXPORT uint8_t* pc_packet_room(PcAttendee* attendee, uint32_t length) {
  if (length > kMaxPacket) return nullptr;
  // Clearing first drops the previous packet, so the room holds exactly this packet's length.
  attendee->packet.Clear();
  return attendee->packet.Extend(length);
}

PC_EXPORT int pc_apply_packet(PcAttendee* attendee, uint32_t length) {
  // This keeps the decoder within the room last made: with room for 100 bytes, applying 120
  // returns 0.
  if (length > attendee->packet.size()) return 0;
  return attendee->decoder.Apply(attendee->display, attendee->packet.data(), length) ? 1 : 0;
}

PC_EXPORT int pc_width(PcAttendee* attendee) { return attendee->display.width(); }
PC_EXPORT int pc_height(PcAttendee* attendee) { return attendee->display.height(); }

PC_EXPORT const uint8_t* pc_rgba(PcAttendee* attendee) {
  return attendee->display.width() && attendee->rgba.size() ? attendee->rgba.data() : nullptr;
}

PC_EXPORT int pc_take_shown(PcAttendee* attendee) {
  panecast::PixelDisplay& display = attendee->display;
  const panecast::ScreenRect shown = display.TakeShown();
  int32_t* rect = attendee->shown;
  // The rectangle is zeroed first, so every 0 return leaves it empty.
  std::fill(rect, rect + 4, 0);
  if (shown.empty() || !display.width()) return 0;
  // For a 1920x1080 frame the stride is 7680 bytes and the buffer is 8,294,400 bytes.
  const size_t stride = size_t(display.width()) * 4;
  const size_t bytes = stride * size_t(display.height());
  // The buffer is resized only when the frame size changes. A failed resize leaves it empty, so
  // pc_rgba then returns null.
  if (attendee->rgba.size() != bytes) {
    attendee->rgba.Clear();
    if (!attendee->rgba.Extend(bytes)) {
      attendee->rgba.Clear();
      return 0;
    }
  }
  // Only the shown rectangle is copied, and pixels outside it keep their earlier values.
  display.ReadRgba(shown, attendee->rgba.data(), stride);
  rect[0] = shown.left;
  rect[1] = shown.top;
  rect[2] = shown.right;
  rect[3] = shown.bottom;
  return 1;
}

PC_EXPORT const int32_t* pc_shown_rect(PcAttendee* attendee) { return attendee->shown; }

PC_EXPORT void pc_set_draw_all_once(PcAttendee* attendee, int on) {
  attendee->display.set_draw_all_once(on != 0);
}

PC_EXPORT uint8_t* pc_own_id_room(PcAttendee* attendee) { return attendee->own_id; }

PC_EXPORT int pc_set_own_id(PcAttendee* attendee, uint32_t length) {
  if (length > sizeof(attendee->own_id)) return 0;
  return attendee->display.grant().SetOwnId(attendee->own_id, length) ? 1 : 0;
}

PC_EXPORT int pc_control_level(PcAttendee* attendee) {
  const panecast::ControlGrant& grant = attendee->display.grant();
  // Keys are checked first because level 2 covers mouse commands too.
  return grant.SendsKeys() ? 2 : grant.SendsMouse() ? 1 : 0;
}

PC_EXPORT uint32_t pc_mouse_command(PcAttendee* attendee, uint32_t message, int32_t x, int32_t y,
                                    int32_t wheel_delta) {
  if (message < panecast::kRcMouseMove || message > panecast::kRcMouseWheel) return 0;
  panecast::RcCommand command;
  command.kind = panecast::kRcMouseCommand;
  command.message = uint16_t(message);
  // max(0, ...) keeps the upper bound from going negative before a key frame. With width 1920, x =
  // 2000 becomes 1919 and x = -5 becomes 0.
  command.x = uint16_t(std::clamp(x, 0, std::max(0, attendee->display.width() - 1)));
  command.y = uint16_t(std::clamp(y, 0, std::max(0, attendee->display.height() - 1)));
  if (message == panecast::kRcMouseWheel)
    command.data = uint16_t(int16_t(std::clamp(wheel_delta, -32768, 32767)));
  return uint32_t(attendee->display.grant().BuildCommand(command, attendee->command,
                                                         sizeof(attendee->command)));
}

PC_EXPORT uint32_t pc_key_command(PcAttendee* attendee, uint32_t message, uint32_t virtual_key) {
  // The virtual-key code must fit in one byte.
  if ((message != panecast::kRcKeyDown && message != panecast::kRcKeyUp) || virtual_key > 0xFF)
    return 0;
  panecast::RcCommand command;
  command.kind = panecast::kRcKeyCommand;
  command.message = uint16_t(message);
  command.virtual_key = uint8_t(virtual_key);
  return uint32_t(attendee->display.grant().BuildCommand(command, attendee->command,
                                                         sizeof(attendee->command)));
}

PC_EXPORT const uint8_t* pc_command(PcAttendee* attendee) { return attendee->command; }

}  // extern "C"
