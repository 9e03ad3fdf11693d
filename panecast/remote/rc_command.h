// Remote-control command: one mouse or key event from the controlling attendee, carried
// by the client to the presenter's DispatchRCCommand.
//
// Layout (sender's host order, little-endian, no gaps; 11 + n bytes):
//   offset 0  u8   kind: 1 mouse, 2 key
//   offset 1  u16  window message: 0x200..0x20A for mouse, 0x100 / 0x101 for key
//   offset 3  u16  mouse: x in presenter screen pixels | key: u8 virtual-key code, u8 0
//   offset 5  u16  mouse: y in presenter screen pixels | key: 0
//   offset 7  u16  mouse: wheel delta (signed) for WM_MOUSEWHEEL, else 0 | key: 0
//   offset 9  u16  n, length of the sender's id (at most 512)
//   offset 11 n    the sender's id
//
// The command's own length is 11 + n. The length a client hands over may be longer, for
// a client may pass its whole receive buffer: the bytes after the command are not read.
// A length shorter than the command is refused, so nothing is read past it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace panecast {

// Extra-information value of every event the presenter injects; the input hooks let
// events carrying it through while they swallow the local user's input.
constexpr uint32_t INJECTED_INPUT_MARK = 0x2A074AD8;

enum RcCommandKind : uint8_t {
  kRcMouseCommand = 1,
  kRcKeyCommand = 2,
};

// The window messages a command may carry.
enum RcMessage : uint16_t {
  kRcKeyDown = 0x100,
  kRcKeyUp = 0x101,
  kRcMouseMove = 0x200,
  kRcLeftDown = 0x201,
  kRcLeftUp = 0x202,
  kRcLeftDoubleClick = 0x203,
  kRcRightDown = 0x204,
  kRcRightUp = 0x205,
  kRcRightDoubleClick = 0x206,
  kRcMiddleDown = 0x207,
  kRcMiddleUp = 0x208,
  kRcMiddleDoubleClick = 0x209,
  kRcMouseWheel = 0x20A,
};

constexpr size_t kRcCommandHeaderSize = 11;
constexpr size_t kRcMaxIdLength = 512;
constexpr size_t kRcMaxCommandSize = kRcCommandHeaderSize + kRcMaxIdLength;

struct RcCommand {
  uint8_t kind = 0;
  uint16_t message = 0;
  uint16_t x = 0;          // mouse only
  uint16_t y = 0;          // mouse only
  uint16_t data = 0;       // mouse only: the wheel delta's bits for WM_MOUSEWHEEL
  uint8_t virtual_key = 0; // key only
  const uint8_t* id = nullptr;
  uint16_t id_length = 0;

  int16_t wheel_delta() const { return int16_t(data); }
  // The command's length on the wire.
  size_t size() const { return kRcCommandHeaderSize + id_length; }
  bool IdEquals(const uint8_t* other, size_t other_length) const;
};

// Reads the command at the start of [data, data + length); bytes after its size() are
// left alone. False, with `out` untouched, for a command longer than `length`, an id over
// 512 bytes, an unknown kind, or a message the kind does not carry. On success `out->id`
// points into `data`.
bool ParseRcCommand(const uint8_t* data, size_t length, RcCommand* out);

// Writes `command` (its id included) to `out`, which holds `capacity` bytes. Returns the
// command's length, or 0 when it does not fit or the id is over 512 bytes.
size_t BuildRcCommand(const RcCommand& command, uint8_t* out, size_t capacity);

}  // namespace panecast
