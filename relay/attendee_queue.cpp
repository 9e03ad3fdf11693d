/*
 * Offer chooses between skipping, queuing and dropping. StartSending and Sent bracket the single
 * packet in flight, which Offer counts apart from what waits behind it.
 */
#include "attendee_queue.h"

namespace panecast_relay {

AttendeeQueue::Offered AttendeeQueue::Offer(const RelayedPacketRef& packet,
                                            bool starts_key_frame) {
  if (waiting_for_key_frame_) {
    if (!starts_key_frame) return Offered::kSkipped;
    waiting_for_key_frame_ = false;
  }
  const size_t in_flight = sending_ ? Size(packets_.front()) : 0;
  const size_t waiting = bytes_ - in_flight;
  // With max 1000, 600 bytes in flight and 300 waiting, an 800-byte packet gives 300 + 800 > 1000:
  // the 300 bytes are dropped and the 600 stay. With nothing waiting, any packet is queued.
  if (waiting > 0 && waiting + Size(packet) > max_bytes_) {
    packets_.erase(packets_.begin() + (sending_ ? 1 : 0), packets_.end());
    bytes_ = in_flight;
    waiting_for_key_frame_ = true;
    return Offered::kFellBehind;
  }
  packets_.push_back(packet);
  bytes_ += Size(packet);
  return Offered::kQueued;
}

const RelayedPacket* AttendeeQueue::StartSending() {
  if (sending_ || packets_.empty()) return nullptr;
  sending_ = true;
  return packets_.front().get();
}

void AttendeeQueue::Sent() {
  if (!sending_) return;
  bytes_ -= Size(packets_.front());
  packets_.pop_front();
  sending_ = false;
}

}  // namespace panecast_relay
