// The packets the relay still owes one attendee, bounded in bytes.
//
// A newcomer takes nothing until a key frame begins: difference frames mean nothing
// without one. An attendee whose queue would pass its bound has fallen behind: its queue
// is emptied and it waits for the next key frame like a newcomer, so that a slow reader
// costs the presenter and the other attendees nothing. The packet being sent is never
// dropped, since cutting it short would break the connection's framing.
#pragma once

#include <cstddef>
#include <deque>

#include "relayed_packet.h"

namespace panecast_relay {

class AttendeeQueue {
 public:
  enum class Offered { kQueued, kSkipped, kFellBehind };

  // `max_bytes` bounds what waits behind the packet being sent; a queue with nothing
  // waiting takes one packet of any size.
  explicit AttendeeQueue(size_t max_bytes) : max_bytes_(max_bytes) {}

  // `starts_key_frame`: the packet is a key frame or its first piece.
  Offered Offer(const RelayedPacketRef& packet, bool starts_key_frame);

  // The next packet to send, marked as being sent; null when none waits or one is
  // already being sent.
  const RelayedPacket* StartSending();
  // The packet from StartSending() has gone out.
  void Sent();

  bool waiting_for_key_frame() const { return waiting_for_key_frame_; }
  bool idle() const { return packets_.empty(); }
  size_t bytes() const { return bytes_; }

 private:
  static size_t Size(const RelayedPacketRef& p) { return p->framed_size(); }

  const size_t max_bytes_;
  std::deque<RelayedPacketRef> packets_;
  size_t bytes_ = 0;  // of every packet in packets_, the one being sent included
  bool sending_ = false;
  bool waiting_for_key_frame_ = true;
};

}  // namespace panecast_relay
