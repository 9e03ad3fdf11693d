// What the two-process remote-control test (the presenter and its client) and
// controller_peer.exe (an attendee and its client) say to each other over the peer pipe
// (peer_process.h).
//
//   controller_peer.exe ID X Y W H
//     ID        the attendee's own id (SetAttendeeUserID)
//     X Y W H   where the attendee's display window goes
//
//   peer -> test  kReady     u32 the display window's handle
//   test -> peer  kPacket    one share packet or piece, for ShowDesktop
//   test -> peer  kAskStatus nothing
//   peer -> test  kStatus    the answer to either: u8 GetRemoteControlStatus's result,
//                            u8 state, u32 n, n bytes of the controller id
//   peer -> test  kCommand   a remote-control command exactly as the library handed it to
//                            the client's callback, sent the moment it was built
#pragma once

#include <cstdint>

namespace controller_peer {

enum Kind : uint8_t { kReady = 1, kPacket = 2, kAskStatus = 3, kStatus = 4, kCommand = 5 };

}  // namespace controller_peer
