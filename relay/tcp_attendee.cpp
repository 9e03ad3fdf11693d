#include "tcp_attendee.h"

#include <boost/asio/write.hpp>

#include "relay.h"
#include "session_token.h"

namespace panecast_relay {

using panecast_client::Frame;
using panecast_client::FrameError;
using panecast_client::FrameType;

void TcpAttendee::Write(const RelayedPacket& packet) {
  boost::asio::async_write(
      socket_, boost::asio::buffer(packet.framed(), packet.framed_size()),
      [self = shared_from_this(), this](const boost::system::error_code& error, size_t) {
        Written(!error, error.message());
      });
}

void TcpAttendee::Close() {
  boost::system::error_code ignored;
  socket_.close(ignored);
}

void TcpAttendee::CloseGracefully() {
  // Closing outright while the attendee's own bytes wait unread would reset the
  // connection and could lose the end of the share on its way; it closes its side when
  // it has read everything, and the read loop then ends it.
  boost::system::error_code ignored;
  socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
}

void TcpAttendee::Read() {
  socket_.async_read_some(
      boost::asio::buffer(chunk_),
      [self = shared_from_this(), this](const boost::system::error_code& error, size_t got) {
        if (ended()) return;
        if (error == boost::asio::error::eof) {
          return End(reader_.Finish() == FrameError::kNone ? std::string() : reader_.Describe());
        }
        if (error) return End(error.message());
        reader_.Feed(chunk_.data(), got);
        TakeFrames();
        if (!ended()) Read();
      });
}

void TcpAttendee::TakeFrames() {
  Frame frame;
  while (!ended() && reader_.Next(&frame)) {
    const FrameType previous = previous_;
    previous_ = frame.type;
    switch (frame.type) {
      case FrameType::kHello:
        if (previous != FrameType{}) return EndMalformed("frame: hello after other frames");
        BindId(std::string(reinterpret_cast<const char*>(frame.payload), frame.length));
        break;
      case FrameType::kRelay:
        if (previous != FrameType::kHello)
          return EndMalformed("frame: a relay's token anywhere but right after its hello");
        // A wrong token is refused outright: whoever sent it meant to speak for others.
        if (!TokenMatches(relay_.relay_token(), std::string(reinterpret_cast<const char*>(frame.payload),
                                                      frame.length))) {
          relay_.Refused();
          return End("a relay without the relay token");
        }
        SpeakForOthers();
        break;
      case FrameType::kCommand:
        // A command the presenter could not take is simply not passed on.
        relay_.OnCommand(*this, frame.payload, frame.length);
        break;
      case FrameType::kKeyFrameRequest:
        relay_.RequestKeyFrame();
        break;
      case FrameType::kPacket:  // the reader refuses an attendee's share packets
        break;
    }
  }
  if (!ended() && reader_.error() != FrameError::kNone)
    EndMalformed("frame: " + reader_.Describe());
}

}  // namespace panecast_relay
