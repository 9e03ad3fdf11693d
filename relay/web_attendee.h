// A browser watching over WebSocket. Each binary message to it is one share packet or
// piece exactly as it came from upstream; each message from it must be exactly one
// remote-control command (11 + n bytes, n <= 512). Anything else, a message over that
// size or a text message, ends this browser's connection and nothing else.
#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "attendee.h"

namespace panecast_relay {

class WebAttendee : public Attendee {
 public:
  WebAttendee(Relay& relay, int number, size_t queue_bytes, boost::beast::tcp_stream stream,
              std::string id);

  // Completes the upgrade the request asked for; the attendee joins once it is done.
  void Start(const boost::beast::http::request<boost::beast::http::empty_body>& request);

 private:
  void Write(const RelayedPacket& packet) override;
  void Close() override;
  void CloseGracefully() override;

  void Read();
  void TakeMessage();

  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  boost::beast::flat_buffer received_;
  std::string pending_id_;
};

}  // namespace panecast_relay
