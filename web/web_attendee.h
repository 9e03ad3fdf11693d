// The web attendee's decoder, as the page calls it from JavaScript: the attendee's own
// packet decoder over a display in memory, the picture handed out as RGBA bytes, and
// remote-control commands built under the same rules as the library's.
//
// A page makes one attendee, then for each binary message copies the bytes into
// pc_packet_room() and calls pc_apply_packet(); after each it takes what changed on screen
// with pc_take_shown() and draws that part of pc_rgba(). Mouse and keyboard events become
// commands through pc_mouse_command() / pc_key_command(), which return 0 while this
// attendee may not send them; the command's bytes are at pc_command().
//
// Every function takes the attendee pointer pc_create() returned; none keeps a pointer
// the page passes in.
#pragma once

#include <cstdint>

extern "C" {

struct PcAttendee;

PcAttendee* pc_create(void);
void pc_destroy(PcAttendee* attendee);

// Room for a packet of `length` bytes, valid until the next call; null when the length
// is over the largest packet taken (64 MiB) or memory runs out.
uint8_t* pc_packet_room(PcAttendee* attendee, uint32_t length);
// Applies the `length` bytes written into the packet room. 1 when applied, 0 when
// dropped (malformed, not taken, or no key frame yet).
int pc_apply_packet(PcAttendee* attendee, uint32_t length);

// The frame's size; 0 before a key frame.
int pc_width(PcAttendee* attendee);
int pc_height(PcAttendee* attendee);
// The picture as RGBA bytes, rows of width * 4 bytes top down; current within the
// rectangles pc_take_shown() has reported. Null before a key frame.
const uint8_t* pc_rgba(PcAttendee* attendee);
// Brings the RGBA picture up to date where something went on screen since the last call;
// 1 when something did, and pc_shown_rect() then holds that rectangle (left, top, right,
// bottom), else 0 and the rectangle is empty.
int pc_take_shown(PcAttendee* attendee);
const int32_t* pc_shown_rect(PcAttendee* attendee);
// A split frame goes on screen once, after its last piece (0: piece by piece).
void pc_set_draw_all_once(PcAttendee* attendee, int on);

// 512 bytes where the page writes its id before pc_set_own_id(); 0 for an empty or
// over-long id.
uint8_t* pc_own_id_room(PcAttendee* attendee);
int pc_set_own_id(PcAttendee* attendee, uint32_t length);
// 0: this attendee may not send commands; 1: mouse commands only (pointer); 2: mouse
// and key commands (control).
int pc_control_level(PcAttendee* attendee);
// A mouse command (window message 0x200..0x20A) at frame point (x, y), held to the
// frame, with the wheel delta for 0x20A; a key command (0x100 / 0x101) for a virtual-key
// code. The command's length, or 0 when it is not to be sent.
uint32_t pc_mouse_command(PcAttendee* attendee, uint32_t message, int32_t x, int32_t y,
                          int32_t wheel_delta);
uint32_t pc_key_command(PcAttendee* attendee, uint32_t message, uint32_t virtual_key);
const uint8_t* pc_command(PcAttendee* attendee);

}  // extern "C"
