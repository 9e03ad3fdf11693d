// One share packet or piece as the relay passes it on: framed once for the TCP link and
// shared by every attendee's queue, so fanning out to many attendees copies nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame_codec.h"

namespace panecast_relay {

class RelayedPacket {
 public:
  RelayedPacket(const uint8_t* packet, uint32_t length) {
    panecast_client::AppendFrame(panecast_client::FrameType::kPacket, packet, length, &framed_);
  }

  // The whole frame, head included: what a TCP attendee receives.
  const uint8_t* framed() const { return framed_.data(); }
  size_t framed_size() const { return framed_.size(); }
  // The packet alone: one WebSocket message to a browser.
  const uint8_t* packet() const { return framed_.data() + panecast_client::kFrameHeadLength; }
  size_t packet_size() const { return framed_.size() - panecast_client::kFrameHeadLength; }

 private:
  std::vector<uint8_t> framed_;
};

using RelayedPacketRef = std::shared_ptr<const RelayedPacket>;

}  // namespace panecast_relay
