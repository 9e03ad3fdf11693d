// What the two-process decoding test (the presenter) and decoding_peer.exe (the attendee)
// say to each other over the peer pipe (peer_process.h).
//
//   decoding_peer.exe PICTURE BYTES DRAW_ALL_ONCE X Y W H
//     PICTURE   name of a file mapping of BYTES bytes the test made for the pictures
//     DRAW_ALL_ONCE 0 or 1, handed to the attendee
//     X Y W H   where the attendee's display window goes
//
//   peer -> test  kReady     nothing; the attendee is attached to its window
//   test -> peer  kPacket    u8 depth to read the picture at, then one packet or piece
//   peer -> test  kApplied   u8 1 when the packet was applied (0: dropped), u32 size of
//                            the composition surface's pixels now in the mapping, read at
//                            that depth as a bottom-up DIB (0 before any key frame)
#pragma once

#include <cstdint>

namespace decoding_peer {

enum Kind : uint8_t { kReady = 1, kPacket = 2, kApplied = 3 };

}  // namespace decoding_peer
