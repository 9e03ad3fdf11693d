/*
 * Frames byte streams by the rules the header gives. AppendFrame writes a head and then the
 * payload. FrameReader buffers received bytes, checks each head against its type's rule as soon as
 * the head is whole, and hands out complete frames that point into its buffer. Feed and Next share
 * the buffer through two offsets: consumed_ marks the bytes Next has handed out, and next_head_
 * marks the first head not yet checked. Feed compacts the buffer before appending, which is why
 * earlier payloads become invalid. After a fault, the frames before it can still be taken, but
 * nothing at or after it.
 */
#include "frame_codec.h"

#include <algorithm>
#include <iterator>

#include "packet/byte_io.h"

namespace panecast_client {

using panecast::LoadU16;
using panecast::LoadU32;
using panecast::StoreU32;

namespace {

// Within a command's payload, the 16-bit length of its id.
constexpr size_t kCommandIdLengthOffset = 9;

// What each frame type may be: who sends it, its length's bounds, its name in a message.
struct FrameRule {
  FrameSender sender;
  uint32_t min_length, max_length;
  const char* name;
};

const FrameRule* RuleFor(uint8_t type) {
  static const FrameRule kRules[] = {
      {FrameSender::kPresenter, kMinPacketLength, kMaxPacketLength, "a share packet"},
      {FrameSender::kAttendee, kCommandFixedLength, kCommandFixedLength + kMaxCommandIdLength,
       "a command"},
      {FrameSender::kAttendee, 0, 0, "a key-frame request"},
      {FrameSender::kAttendee, 1, kMaxHelloIdLength, "a hello"},
      {FrameSender::kAttendee, kMinSessionTokenLength, kMaxSessionTokenLength, "a relay token"},
  };
  const size_t first = static_cast<size_t>(FrameType::kPacket);
  // The table is indexed by type minus 1, so type 1 gives the share-packet rule and type 5 the
  // relay rule. Types 0 and 6 and above give null.
  return type >= first && type < first + std::size(kRules) ? &kRules[type - first] : nullptr;
}

}  // namespace

const char* DescribeFrameError(FrameError error) {
  switch (error) {
    case FrameError::kNone: return "no error";
    case FrameError::kUnknownType: return "unknown frame type";
    case FrameError::kWrongSender: return "a frame only the other side sends";
    case FrameError::kBadLength: return "frame length out of bounds";
    case FrameError::kBadCommand: return "command size disagrees with its id length";
    case FrameError::kTruncated: return "connection ended inside a frame";
  }
  return "unknown error";
}

void AppendFrame(FrameType type, const uint8_t* payload, uint32_t length,
                 std::vector<uint8_t>* out) {
  uint8_t head[kFrameHeadLength];
  head[0] = static_cast<uint8_t>(type);
  StoreU32(head + 1, length);
  out->insert(out->end(), head, head + kFrameHeadLength);
  out->insert(out->end(), payload, payload + length);
}

bool FrameReader::Feed(const uint8_t* data, size_t size) {
  if (error_ != FrameError::kNone) return false;
  // Compaction waits until here, so payloads handed out by Next stay valid until the next Feed.
  if (consumed_) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + consumed_);
    next_head_ -= consumed_;
    consumed_ = 0;
  }
  while (size) {
    // Up to the end of the payload under way, or else of the next head, so that a head
    // is checked before a byte after it is kept.
    const size_t until = buffer_.size() < next_head_ ? next_head_ : next_head_ + kFrameHeadLength;
    const size_t take = std::min(size, until - buffer_.size());
    buffer_.insert(buffer_.end(), data, data + take);
    data += take;
    size -= take;
    // The head under way is still incomplete, or a payload was being filled.
    if (buffer_.size() != next_head_ + kFrameHeadLength) continue;
    error_ = CheckHead(buffer_.data() + next_head_);
    if (error_ != FrameError::kNone) {
      // Drops the faulty head, while checked frames before it stay available to Next.
      buffer_.resize(next_head_);
      return false;
    }
    // The length is already within its type's bounds, so next_head_ moves by at most 16 MiB plus
    // 5. An empty key-frame request moves it straight on to the next head.
    next_head_ += kFrameHeadLength + LoadU32(buffer_.data() + next_head_ + 1);
  }
  return true;
}

FrameError FrameReader::CheckHead(const uint8_t* head) {
  const FrameRule* rule = RuleFor(head[0]);
  if (!rule) return FrameError::kUnknownType;
  if (rule->sender != sender_) {
    // Kept so that Describe can name the refused frame.
    refused_type_ = head[0];
    return FrameError::kWrongSender;
  }
  const uint32_t length = LoadU32(head + 1);
  return length >= rule->min_length && length <= rule->max_length ? FrameError::kNone
                                                                  : FrameError::kBadLength;
}

bool FrameReader::Next(Frame* frame) {
  // Every checked head has been handed out.
  if (consumed_ == next_head_) return false;  // no checked head waits
  uint8_t* head = buffer_.data() + consumed_;
  const uint32_t length = LoadU32(head + 1);
  if (buffer_.size() - consumed_ - kFrameHeadLength < length) return false;
  uint8_t* payload = head + kFrameHeadLength;
  const auto type = static_cast<FrameType>(head[0]);
  // A command's length is at least 11 under its rule, so the 2 bytes at offset 9 are in the
  // payload. An id length of 4 requires a length of 15.
  if (type == FrameType::kCommand &&
      kCommandFixedLength + LoadU16(payload + kCommandIdLengthOffset) != length) {
    error_ = FrameError::kBadCommand;
    buffer_.resize(consumed_);
    // Making the offsets equal makes every later Next fail at the first check.
    next_head_ = consumed_;
    return false;
  }
  consumed_ += kFrameHeadLength + length;
  *frame = Frame{type, payload, length};
  return true;
}

FrameError FrameReader::Finish() {
  // Any byte still held counts as an unfinished frame, including whole frames that Next has not
  // taken.
  if (error_ == FrameError::kNone && buffer_.size() > consumed_) error_ = FrameError::kTruncated;
  return error_;
}

std::string FrameReader::Describe() const {
  if (error_ != FrameError::kWrongSender) return DescribeFrameError(error_);
  // kWrongSender is set only for a type that has a rule, so RuleFor is not null here. The side
  // named is the one the reader reads, so a type 1 frame fed to an attendee reader reads "a share
  // packet from an attendee".
  return std::string(RuleFor(refused_type_)->name) +
         (sender_ == FrameSender::kPresenter ? " from the presenter" : " from an attendee");
}

}  // namespace panecast_client
