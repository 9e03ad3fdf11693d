/*
 * Serves one browser over a WebSocket. Start finishes the upgrade, and only then binds the id,
 * joins the Relay and starts the read loop. Each packet the Relay hands over is written as one
 * binary message without the TCP frame head, and each received message goes to the Relay as one
 * command. A malformed message or a protocol error ends this attendee alone.
 */
#include "web_attendee.h"

#include "relay.h"
#include "remote/rc_command.h"

namespace panecast_relay {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

WebAttendee::WebAttendee(Relay& relay, int number, size_t queue_bytes, beast::tcp_stream stream,
                         std::string id)
    : Attendee(relay, number, "web", queue_bytes),
      socket_(std::move(stream)),
      pending_id_(std::move(id)) {}

void WebAttendee::Start(const beast::http::request<beast::http::empty_body>& request) {
  // The WebSocket layer keeps its own time: a browser that stops answering its pings is
  // ended, one that is merely slow to read is handled by the queue.
  beast::get_lowest_layer(socket_).expires_never();
  socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  // A message longer than the largest command fails the read with message_too_big, which Read
  // turns into a malformed end.
  socket_.read_message_max(panecast::kRcMaxCommandSize);
  socket_.binary(true);
  socket_.async_accept(request, [self = shared_from_this(), this](beast::error_code error) {
    if (error) return;  // never joined: nothing to leave
    BindId(pending_id_);
    relay_.Join(self);
    Read();
  });
}

void WebAttendee::Write(const RelayedPacket& packet) {
  socket_.async_write(boost::asio::buffer(packet.packet(), packet.packet_size()),
                      [self = shared_from_this(), this](beast::error_code error, size_t) {
                        Written(!error, error.message());
                      });
}

void WebAttendee::Close() {
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).socket().close(ignored);
}

void WebAttendee::CloseGracefully() {
  // The closing handshake runs to its end, successful or not, and the attendee then ends with no
  // failure text.
  socket_.async_close(websocket::close_code::normal,
                      [self = shared_from_this(), this](beast::error_code) { End(""); });
}

void WebAttendee::Read() {
  socket_.async_read(received_, [self = shared_from_this(), this](beast::error_code error,
                                                                   size_t) {
    if (ended()) return;
    if (error == websocket::error::closed) return End("");
    if (error == websocket::error::message_too_big)
      return EndMalformed("message: longer than a command");
    if (error) return End(error.message());
    TakeMessage();
    if (!ended()) Read();
  });
}

void WebAttendee::TakeMessage() {
  if (!socket_.got_binary()) return EndMalformed("message: text where a command belongs");
  const auto* data = static_cast<const uint8_t*>(received_.data().data());
  const size_t size = received_.size();
  if (relay_.OnCommand(*this, data, size) == CommandVerdict::kMalformed)
    return EndMalformed("message: not one remote-control command");
  // Consumed only after the command is taken, so the buffer is empty before the next read. A
  // malformed message returns before this line, but the attendee has ended by then.
  received_.consume(size);
}

}  // namespace panecast_relay
