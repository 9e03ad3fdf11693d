// Small share packets for the relay's tests: a sequence number, a key-frame flag, an
// optional remote-control section and tile bytes to give a packet its size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace relay_test {

// `rc_state` 0: no remote-control section.
std::vector<uint8_t> MakePacket(uint32_t seq, bool key = false, bool more_pieces = false,
                                size_t tile_bytes = 16, uint8_t rc_state = 0,
                                const std::string& rc_id = "");

// A mouse move to (x, 0) carrying `id`, exactly as the library builds one.
std::vector<uint8_t> MakeCommand(const std::string& id, uint16_t x);

}  // namespace relay_test
