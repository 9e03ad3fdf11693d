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
// Each side sends only its own types: a presenter share packets, an attendee the rest.
// A reader is told which side it reads, so what may come to it is bounded by that side's
// types: from a presenter a frame of up to 16 MiB, from an attendee one of a few hundred
// bytes. An unknown type, a type the other side sends, a length outside its type's
// bounds, a command whose size disagrees with its id length, or a connection that ends
// inside a frame makes the stream malformed; the receiver then drops the peer that sent
// it. A frame's head is checked as soon as its five bytes arrive, so a frame of the wrong
// side or an absurd length is refused before any of its payload is read or buffered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

// The side that sends the frames a reader takes.
enum class FrameSender : uint8_t { kPresenter, kAttendee };

enum class FrameError { kNone, kUnknownType, kWrongSender, kBadLength, kBadCommand, kTruncated };

// One line of text for a log or an error message; FrameReader::Describe() also names
// the frame that came from the wrong side.
const char* DescribeFrameError(FrameError error);

// Appends one frame to `out`. The caller keeps payloads within their type's bounds.
void AppendFrame(FrameType type, const uint8_t* payload, uint32_t length,
                 std::vector<uint8_t>* out);

struct Frame {
  FrameType type;
  uint8_t* payload;  // writable: the attendee converts a packet's byte order in place
  uint32_t length;
};

// Reassembles the frames one side sends from a byte stream received in pieces of any
// size.
class FrameReader {
 public:
  explicit FrameReader(FrameSender sender) : sender_(sender) {}

  // Adds received bytes, checking each frame's head as soon as it is whole. False once
  // the stream is malformed: nothing from the faulty frame on is kept, nor anything fed
  // later, and the caller should stop reading. A payload handed out by Next() is invalid
  // afterwards.
  bool Feed(const uint8_t* data, size_t size);
  // Takes the next whole frame. False when none is complete yet, or when the stream is
  // malformed and the frames before the fault are all taken: error() then says why and
  // every later call fails too.
  bool Next(Frame* frame);
  // The peer closed the connection: kTruncated when it stopped inside a frame.
  FrameError Finish();
  FrameError error() const { return error_; }
  // error() in one line; for a frame from the wrong side, which frame and which side
  // ("a share packet from an attendee").
  std::string Describe() const;
  // Received bytes held that are not yet handed out as frames.
  size_t buffered() const { return buffer_.size() - consumed_; }

 private:
  FrameError CheckHead(const uint8_t* head);

  const FrameSender sender_;
  std::vector<uint8_t> buffer_;
  size_t consumed_ = 0;   // bytes of buffer_ already handed out as frames
  size_t next_head_ = 0;  // where the first head not yet checked starts in buffer_
  uint8_t refused_type_ = 0;  // with kWrongSender: the frame's type
  FrameError error_ = FrameError::kNone;
};

}  // namespace panecast_client
