// What the relay reads from the share packets and pieces passing through it, which it
// otherwise forwards untouched: where an attendee may start watching, and which attendee
// id currently holds remote control.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace panecast_relay {

class ShareStreamWatcher {
 public:
  // Takes the next packet or piece from upstream, in arrival order. True when it begins a
  // key frame (a whole key frame, or the first piece of one): a newcomer starts there.
  bool Observe(const uint8_t* packet, size_t length);

  // True when the last remote-control section seen gave control or the pointer to `id`.
  bool IsController(const uint8_t* id, size_t length) const;

 private:
  void TakeRemoteControl(const uint8_t* packet, size_t length);

  // A key frame of a later format version frames its sections its own way; its packets
  // are passed on unread until a key frame of this version.
  bool later_version_ = false;
  bool controlled_ = false;
  std::string controller_;
  std::vector<uint8_t> swapped_;  // a packet in the other byte order, turned to ours
};

}  // namespace panecast_relay
