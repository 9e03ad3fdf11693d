#include "peer_link.h"

namespace panecast_client {

namespace {

// About sixteen full-screen key frames at 32 bits per pixel.
constexpr size_t kMaxBacklog = 64u << 20;
constexpr size_t kReceiveChunk = 64 * 1024;

}  // namespace

bool PeerLink::Fail(const std::string& why) {
  if (failure_.empty()) failure_ = why;
  return false;
}

bool PeerLink::FailOnSocket(int code) {
  if (failure_.empty()) reset_by_peer_ = code == WSAECONNRESET || code == WSAECONNABORTED;
  return Fail(DescribeSocketError(code));
}

bool PeerLink::Receive() {
  uint8_t chunk[kReceiveChunk];
  for (;;) {
    const int got = recv(socket_.get(), reinterpret_cast<char*>(chunk), sizeof(chunk), 0);
    // A malformed stream is read no further: whatever follows is not ours to buffer.
    if (got > 0) {
      if (!reader_.Feed(chunk, static_cast<size_t>(got))) return true;
      continue;
    }
    if (got == 0) {
      // Whole frames may still wait in the reader; CutShort() tells after they are taken.
      closed_ = true;
      return true;
    }
    const int code = WSAGetLastError();
    if (code == WSAEWOULDBLOCK) return true;
    return FailOnSocket(code);
  }
}

bool PeerLink::Malformed() {
  if (reader_.error() == FrameError::kNone) return false;
  Fail("malformed frame: " + reader_.Describe());
  return true;
}

bool PeerLink::CutShort() {
  if (!closed_ || reader_.Finish() != FrameError::kTruncated) return false;
  Fail(DescribeFrameError(FrameError::kTruncated));
  return true;
}

bool PeerLink::Send(FrameType type, const uint8_t* payload, uint32_t length) {
  if (sent_) {  // keep only what the socket has not taken yet
    outbox_.erase(outbox_.begin(), outbox_.begin() + sent_);
    sent_ = 0;
  }
  if (outbox_.size() - sent_ + kFrameHeadLength + length > kMaxBacklog)
    return Fail("too slow: more than 64 MiB not yet taken");
  AppendFrame(type, payload, length, &outbox_);
  return Flush();
}

bool PeerLink::Flush() {
  while (sent_ < outbox_.size()) {
    const size_t left = outbox_.size() - sent_;
    const int chunk = left > (1u << 20) ? (1 << 20) : static_cast<int>(left);
    const int put = send(socket_.get(), reinterpret_cast<const char*>(outbox_.data() + sent_),
                         chunk, 0);
    if (put > 0) {
      sent_ += static_cast<size_t>(put);
      continue;
    }
    const int code = WSAGetLastError();
    if (code == WSAEWOULDBLOCK) return true;
    return FailOnSocket(code);
  }
  outbox_.clear();
  sent_ = 0;
  return true;
}

}  // namespace panecast_client
