/*
 * Carries the one connection to the presenter in both directions. Outgoing frames are appended to
 * outbox_ and written in batches: while one batch is in sending_, new frames wait, and each
 * completed write swaps in whatever has piled up. Incoming bytes go through a FrameReader whose
 * packets are handed to the Relay. Every failure path ends in End, which runs once and tells the
 * Relay, and each handler holds a shared pointer that keeps the link alive while its operation is
 * pending.
 */
#include "upstream_link.h"

#include <boost/asio/write.hpp>

#include "relay.h"

namespace panecast_relay {

using panecast_client::Frame;
using panecast_client::FrameError;
using panecast_client::FrameType;

namespace {

// Commands are small and rare; this is thousands of them.
constexpr size_t kMaxOutbox = 1u << 20;

}  // namespace

void UpstreamLink::Start(const std::string& id, const std::string& token) {
  Send(FrameType::kHello, reinterpret_cast<const uint8_t*>(id.data()),
       static_cast<uint32_t>(id.size()));
  if (!token.empty())
    Send(FrameType::kRelay, reinterpret_cast<const uint8_t*>(token.data()),
         static_cast<uint32_t>(token.size()));
  Read();
}

bool UpstreamLink::Send(FrameType type, const uint8_t* payload, uint32_t length) {
  // The bound counts the new frame's head and payload on top of what is already waiting; a link
  // that has ended takes nothing more.
  if (ended_ || outbox_.size() + panecast_client::kFrameHeadLength + length > kMaxOutbox)
    return false;
  panecast_client::AppendFrame(type, payload, length, &outbox_);
  // An empty sending_ means no write is in flight; otherwise the running write's handler picks
  // this frame up when it finishes.
  if (sending_.empty()) WriteNext();
  return true;
}

void UpstreamLink::WriteNext() {
  if (ended_ || outbox_.empty()) return;
  sending_.swap(outbox_);
  boost::asio::async_write(
      socket_, boost::asio::buffer(sending_),
      [self = shared_from_this()](const boost::system::error_code& error, size_t) {
        if (error) return self->End("presenter dropped: " + error.message());
        self->sending_.clear();
        self->WriteNext();
      });
}

void UpstreamLink::Read() {
  socket_.async_read_some(
      boost::asio::buffer(chunk_),
      [self = shared_from_this()](const boost::system::error_code& error, size_t got) {
        if (self->ended_) return;
        if (error == boost::asio::error::eof) {
          return self->End(self->reader_.Finish() == FrameError::kNone
                               ? std::string()
                               : "presenter dropped: " + self->reader_.Describe());
        }
        if (error) return self->End("presenter dropped: " + error.message());
        self->reader_.Feed(self->chunk_.data(), got);
        self->TakeFrames();
        if (!self->ended_) self->Read();
      });
}

void UpstreamLink::TakeFrames() {
  Frame frame;
  // The reader takes share packets alone.
  while (!ended_ && reader_.Next(&frame)) relay_.OnPacket(frame.payload, frame.length);
  if (!ended_ && reader_.error() != FrameError::kNone)
    End("malformed frame: " + reader_.Describe());
}

void UpstreamLink::End(const std::string& failure) {
  // Close sets ended_, so later calls from pending handlers return here and the Relay hears of the
  // end once.
  if (ended_) return;
  Close();
  relay_.OnUpstreamEnded(failure);
}

void UpstreamLink::Close() {
  ended_ = true;
  boost::system::error_code ignored;
  socket_.close(ignored);
}

}  // namespace panecast_relay
