// An attendee on the TCP link: a native attendee or a further relay. It may say hello
// (its id) as its first frame, then, if it is a relay, show the relay token to speak
// for its own attendees; it sends commands and asks for key frames.
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>

#include "attendee.h"
#include "frame_codec.h"

namespace panecast_relay {

class TcpAttendee : public Attendee {
 public:
  TcpAttendee(Relay& relay, int number, size_t queue_bytes, boost::asio::ip::tcp::socket socket)
      : Attendee(relay, number, "link", queue_bytes), socket_(std::move(socket)) {}

  void Start() { Read(); }

 private:
  void Write(const RelayedPacket& packet) override;
  void Close() override;
  void CloseGracefully() override;

  void Read();
  void TakeFrames();

  boost::asio::ip::tcp::socket socket_;
  panecast_client::FrameReader reader_{panecast_client::FrameSender::kAttendee};
  std::array<uint8_t, 16 * 1024> chunk_;
  panecast_client::FrameType previous_{};  // none yet
};

}  // namespace panecast_relay
