// A decoding session as the attendee fuzzer reads it and its seeds are written: one byte
// of display settings, then packets, each a 16-bit little-endian length and its bytes. A
// length reaching past the end takes what is left, so a cut session still ends in a
// (cut) packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "packet/byte_io.h"

namespace panecast_test {

enum SessionSettings : uint8_t {
  kSessionControlsPresenter = 0x01,
  kSessionDrawAllOnce = 0x02,
};

// False for a packet too long for its length field.
inline bool AppendSessionPacket(std::vector<uint8_t>& session, const std::vector<uint8_t>& packet) {
  if (packet.size() > UINT16_MAX) return false;
  if (session.empty()) session.push_back(0);
  session.push_back(uint8_t(packet.size()));
  session.push_back(uint8_t(packet.size() >> 8));
  session.insert(session.end(), packet.begin(), packet.end());
  return true;
}

template <typename Fn>
void ForEachSessionPacket(const uint8_t* data, size_t size, Fn&& fn) {
  size_t pos = 1;
  while (size >= 2 && pos <= size - 2) {
    size_t length = panecast::LoadU16(data + pos);
    pos += 2;
    if (length > size - pos) length = size - pos;
    fn(data + pos, length);
    pos += length;
  }
}

}  // namespace panecast_test
