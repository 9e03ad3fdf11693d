#include "frame_codec.h"

#include "packet/byte_io.h"

namespace panecast_client {

using panecast::LoadU16;
using panecast::LoadU32;
using panecast::StoreU32;

namespace {

constexpr size_t kCommandIdLengthOffset = 9;

}  // namespace

const char* DescribeFrameError(FrameError error) {
  switch (error) {
    case FrameError::kNone: return "no error";
    case FrameError::kUnknownType: return "unknown frame type";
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

void FrameReader::Feed(const uint8_t* data, size_t size) {
  if (consumed_) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + consumed_);
    consumed_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

FrameError FrameReader::CheckHead(const uint8_t* head) const {
  const uint32_t length = LoadU32(head + 1);
  switch (static_cast<FrameType>(head[0])) {
    case FrameType::kPacket:
      return length >= kMinPacketLength && length <= kMaxPacketLength ? FrameError::kNone
                                                                        : FrameError::kBadLength;
    case FrameType::kCommand:
      return length >= kCommandFixedLength &&
                     length <= kCommandFixedLength + kMaxCommandIdLength
                 ? FrameError::kNone
                 : FrameError::kBadLength;
    case FrameType::kKeyFrameRequest:
      return length == 0 ? FrameError::kNone : FrameError::kBadLength;
    case FrameType::kHello:
      return length >= 1 && length <= kMaxHelloIdLength ? FrameError::kNone
                                                          : FrameError::kBadLength;
    case FrameType::kRelay:
      return length >= kMinSessionTokenLength && length <= kMaxSessionTokenLength
                 ? FrameError::kNone
                 : FrameError::kBadLength;
  }
  return FrameError::kUnknownType;
}

bool FrameReader::Next(Frame* frame) {
  if (error_ != FrameError::kNone) return false;
  const size_t available = buffer_.size() - consumed_;
  if (available < kFrameHeadLength) return false;
  uint8_t* head = buffer_.data() + consumed_;
  error_ = CheckHead(head);
  if (error_ != FrameError::kNone) return false;
  const uint32_t length = LoadU32(head + 1);
  if (available - kFrameHeadLength < length) return false;
  uint8_t* payload = head + kFrameHeadLength;
  const auto type = static_cast<FrameType>(head[0]);
  if (type == FrameType::kCommand &&
      kCommandFixedLength + LoadU16(payload + kCommandIdLengthOffset) != length) {
    error_ = FrameError::kBadCommand;
    return false;
  }
  consumed_ += kFrameHeadLength + length;
  *frame = Frame{type, payload, length};
  return true;
}

FrameError FrameReader::Finish() {
  if (error_ == FrameError::kNone && buffer_.size() > consumed_) error_ = FrameError::kTruncated;
  return error_;
}

}  // namespace panecast_client
