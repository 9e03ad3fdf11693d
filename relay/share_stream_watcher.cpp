/*
 * Reads each packet's header to report where key frames begin. For packets of this format version
 * that carry a remote-control section, it records which attendee id holds control, working on a
 * copy and never altering the packet. The version decision is made only at key frames and holds
 * for every packet until the next one.
 */
#include "share_stream_watcher.h"

#include <cstring>

#include "packet/packet_reader.h"

namespace panecast_relay {

using namespace panecast;

bool ShareStreamWatcher::Observe(const uint8_t* packet, size_t length) {
  PacketHeader header;
  if (!ReadPacketHeader(packet, length, &header)) return false;
  if (header.key_frame) later_version_ = header.key.version > kPacketVersion;
  if (!later_version_ && (header.section_mask & kSectionRemoteControl))
    TakeRemoteControl(packet, length);
  return header.key_frame;
}

void ShareStreamWatcher::TakeRemoteControl(const uint8_t* packet, size_t length) {
  if (!(packet[hdr::kFlags] & kFlagHostOrder)) {
    // Rare: the presenter's machine orders bytes the other way. The packet goes on as it
    // came; only a copy is turned.
    swapped_.assign(packet, packet + length);
    if (!ConvertToHostOrder(swapped_.data(), swapped_.size())) return;
    packet = swapped_.data();
  }
  PacketView view;
  RemoteControlFields rc;
  // On a failed conversion or parse the last controller stands.
  if (!ParsePacket(packet, length, &view) ||
      !ReadRemoteControl(view.section(kSectionRemoteControl), &rc))
    return;
  // Control counts only in the control or pointer states with a nonempty id; any other parsed
  // state clears the controller.
  controlled_ = (rc.state == RC_CONTROL || rc.state == RC_POINTER) && rc.id_length > 0;
  if (controlled_)
    controller_.assign(reinterpret_cast<const char*>(rc.id), rc.id_length);
  else
    controller_.clear();
}

bool ShareStreamWatcher::IsController(const uint8_t* id, size_t length) const {
  return controlled_ && length == controller_.size() &&
         std::memcmp(id, controller_.data(), length) == 0;
}

}  // namespace panecast_relay
