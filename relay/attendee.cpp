/*
 * Drives the sending side of one attendee. Offered packets go into its AttendeeQueue, and SendNext
 * starts at most one Write at a time. The carrier's Written call pops the packet that went out and
 * starts the next one. Finish lets the queue drain and then closes in good order, while End and
 * EndMalformed close at once and report to the relay through Leave. The ended_, finishing_ and
 * closing_ flags keep each of these steps from running twice.
 */
#include "attendee.h"

#include "relay.h"

namespace panecast_relay {

Attendee::Attendee(Relay& relay, int number, const char* kind, size_t queue_bytes)
    : relay_(relay), number_(number), kind_(kind), queue_(queue_bytes) {}

void Attendee::Offer(const RelayedPacketRef& packet, bool starts_key_frame) {
  // Once the share is finishing or the attendee has ended, new packets are ignored rather than
  // queued.
  if (ended_ || finishing_) return;
  switch (queue_.Offer(packet, starts_key_frame)) {
    case AttendeeQueue::Offered::kQueued:
      SendNext();
      break;
    // The queue has already emptied itself, so the relay only counts this and asks upstream for a
    // key frame.
    case AttendeeQueue::Offered::kFellBehind:
      relay_.FellBehind(*this);
      break;
    case AttendeeQueue::Offered::kSkipped:
      break;
  }
}

void Attendee::Finish() {
  finishing_ = true;
  SendNext();
}

void Attendee::End(const std::string& why) { Stop(why, false); }

void Attendee::EndMalformed(const std::string& what) { Stop("malformed " + what, true); }

void Attendee::Stop(const std::string& why, bool malformed) {
  if (ended_) return;
  ended_ = true;
  auto self = shared_from_this();  // the relay may hold the last reference
  Close();
  relay_.Leave(*this, why, malformed);
}

void Attendee::Written(bool ok, const std::string& why) {
  if (ended_) return;
  // A failed write ends the attendee with the carrier's reason.
  if (!ok) return End(why);
  queue_.Sent();
  SendNext();
}

void Attendee::SendNext() {
  if (ended_) return;
  if (const RelayedPacket* packet = queue_.StartSending()) return Write(*packet);
  // closing_ makes CloseGracefully run once, even though Finish and each Written call SendNext
  // again.
  if (finishing_ && queue_.idle() && !closing_) {
    closing_ = true;
    CloseGracefully();
  }
}

}  // namespace panecast_relay
