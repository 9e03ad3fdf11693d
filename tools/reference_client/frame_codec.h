// Frames that carry share packets and remote-control commands between the reference
// client's presenter and its attendees over one TCP connection each.
//
// A frame is a one-byte type, a 4-byte little-endian payload length, then the payload:
//   type 1  share packet  presenter -> attendee; one packet or one piece exactly as the
//                         library handed it out; 11 bytes (a bare header) up to 16 MiB
//   type 2  command       attendee -> presenter; one remote-control command exactly as
//                         the library built it: 11 + n bytes, where n is the id length
//                         stored at offset 9 of the command (n <= 512)
//   type 3  key-frame     attendee -> presenter; empty. The attendee (a relay, most often)
//           request       has someone to start and asks for a key frame, as a late
//                         attendee's arrival does
//   type 4  hello         attendee -> presenter; the attendee's id, 1..512 bytes, sent once
//                         as the first frame. A relay forwards only commands that carry
//                         the id their connection said hello with
//   type 5  relay         attendee -> presenter; the session token of the relay it joins,
//                         16..256 bytes, sent once right after the hello by a relay that
//                         passes on its own attendees' commands. Having bound each of
//                         them to its id already, it may send commands with any id; the
//                         relay above lets through those of the current controller
// An unknown type, a length outside its type's bounds, a command whose size disagrees
// with its id length, or a connection that ends inside a frame makes the stream
// malformed; the receiver then drops the peer that sent it. A frame's length is checked
// as soon as its five head bytes arrive, so an absurd length is refused before anything
// of its payload is buffered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace panecast_client {

enum class FrameType : uint8_t {
  kPacket = 1,
  kCommand = 2,
  kKeyFrameRequest = 3,
  kHello = 4,
  kRelay = 5
};

constexpr size_t kFrameHeadLength = 5;
constexpr uint32_t kMinPacketLength = 11;
constexpr uint32_t kMaxPacketLength = 16u << 20;
constexpr uint32_t kCommandFixedLength = 11;
constexpr uint32_t kMaxCommandIdLength = 512;
constexpr uint32_t kMaxHelloIdLength = 512;
constexpr uint32_t kMinSessionTokenLength = 16;
constexpr uint32_t kMaxSessionTokenLength = 256;

enum class FrameError { kNone, kUnknownType, kBadLength, kBadCommand, kTruncated };

// One line of text for a log or an error message.
const char* DescribeFrameError(FrameError error);

// Appends one frame to `out`. The caller keeps payloads within their type's bounds.
void AppendFrame(FrameType type, const uint8_t* payload, uint32_t length,
                 std::vector<uint8_t>* out);

struct Frame {
  FrameType type;
  uint8_t* payload;  // writable: the attendee converts a packet's byte order in place
  uint32_t length;
};

// Reassembles frames from a byte stream received in pieces of any size.
class FrameReader {
 public:
  // Adds received bytes; a payload handed out by Next() is invalid afterwards.
  void Feed(const uint8_t* data, size_t size);
  // Takes the next whole frame. False when none is complete yet, or when the stream is
  // malformed: error() then says why and every later call fails too.
  bool Next(Frame* frame);
  // The peer closed the connection: kTruncated when it stopped inside a frame.
  FrameError Finish();
  FrameError error() const { return error_; }

 private:
  FrameError CheckHead(const uint8_t* head) const;

  std::vector<uint8_t> buffer_;
  size_t consumed_ = 0;  // bytes of buffer_ already handed out as frames
  FrameError error_ = FrameError::kNone;
};

}  // namespace panecast_client
