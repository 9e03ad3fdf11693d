#include "remote/rc_command.h"

#include <cstring>

#include "packet/byte_io.h"

namespace panecast {

namespace {

bool KindCarriesMessage(uint8_t kind, uint16_t message) {
  switch (kind) {
    case kRcMouseCommand:
      return message >= kRcMouseMove && message <= kRcMouseWheel;
    case kRcKeyCommand:
      return message == kRcKeyDown || message == kRcKeyUp;
    default:
      return false;
  }
}

}  // namespace

bool RcCommand::IdEquals(const uint8_t* other, size_t other_length) const {
  return other_length == id_length && (id_length == 0 || std::memcmp(id, other, id_length) == 0);
}

bool ParseRcCommand(const uint8_t* data, size_t length, RcCommand* out) {
  if (!data) return false;
  ByteCursor in(data, length);
  RcCommand c;
  c.kind = in.U8();
  c.message = in.U16();
  const uint8_t* position = in.Bytes(2);
  c.y = in.U16();
  c.data = in.U16();
  c.id_length = in.U16();
  c.id = in.Bytes(c.id_length);
  if (!in.ok() || c.id_length > kRcMaxIdLength) return false;
  if (!KindCarriesMessage(c.kind, c.message)) return false;
  if (c.kind == kRcMouseCommand) {
    c.x = LoadU16(position);
  } else {
    c.virtual_key = position[0];
    c.y = c.data = 0;  // not meaningful in a key command
  }
  *out = c;
  return true;
}

size_t BuildRcCommand(const RcCommand& command, uint8_t* out, size_t capacity) {
  const size_t length = command.size();
  if (command.id_length > kRcMaxIdLength || length > capacity) return 0;
  if (command.id_length && !command.id) return 0;
  bool mouse = command.kind == kRcMouseCommand;
  out[0] = command.kind;
  StoreU16(out + 1, command.message);
  if (mouse) {
    StoreU16(out + 3, command.x);
  } else {
    out[3] = command.virtual_key;
    out[4] = 0;
  }
  StoreU16(out + 5, mouse ? command.y : 0);
  StoreU16(out + 7, mouse ? command.data : 0);
  StoreU16(out + 9, command.id_length);
  if (command.id_length) std::memcpy(out + kRcCommandHeaderSize, command.id, command.id_length);
  return length;
}

}  // namespace panecast
