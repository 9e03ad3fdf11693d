// One attendee of the relay, whatever carries it (the TCP link or a WebSocket): the
// packets owed to it, sent one at a time, and the id its commands must carry.
#pragma once

#include <memory>
#include <string>

#include "attendee_queue.h"

namespace panecast_relay {

class Relay;

class Attendee : public std::enable_shared_from_this<Attendee> {
 public:
  Attendee(Relay& relay, int number, const char* kind, size_t queue_bytes);
  virtual ~Attendee() = default;
  Attendee(const Attendee&) = delete;
  Attendee& operator=(const Attendee&) = delete;

  int number() const { return number_; }
  const char* kind() const { return kind_; }
  // The id the attendee watches under; empty when it gave none, and then none of its
  // commands is passed on.
  const std::string& id() const { return id_; }
  // A further relay that showed the relay token: it has bound its own attendees to
  // their ids, so its commands may carry any id.
  bool speaks_for_others() const { return speaks_for_others_; }

  void Offer(const RelayedPacketRef& packet, bool starts_key_frame);
  // The share has ended: the attendee gets what it is owed, then the connection closes.
  void Finish();
  // Ends the connection now. `why` empty: the attendee left; else why it was dropped.
  void End(const std::string& why);
  // Ends the connection of an attendee that broke the protocol.
  void EndMalformed(const std::string& what);

 protected:
  // Starts sending one packet; the carrier calls Written() when it has gone or failed.
  virtual void Write(const RelayedPacket& packet) = 0;
  // Closes the connection at once; operations under way complete with an error.
  virtual void Close() = 0;
  // Closes the connection in good order once everything owed has gone; ends with End("").
  virtual void CloseGracefully() = 0;

  void Written(bool ok, const std::string& why);
  void BindId(std::string id) { id_ = std::move(id); }
  void SpeakForOthers() { speaks_for_others_ = true; }
  bool ended() const { return ended_; }

  Relay& relay_;

 private:
  void SendNext();
  void Stop(const std::string& why, bool malformed);

  const int number_;
  const char* const kind_;
  std::string id_;
  bool speaks_for_others_ = false;
  AttendeeQueue queue_;
  bool finishing_ = false;
  bool closing_ = false;
  bool ended_ = false;
};

}  // namespace panecast_relay
