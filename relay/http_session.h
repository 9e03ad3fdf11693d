// One browser connection to the web port before it watches: HTTP requests for the page's
// files, then perhaps the upgrade to WebSocket at /ws?token=T&id=ID, which needs the
// session's token (403 without it) and hands the connection to a WebAttendee.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <memory>
#include <optional>

namespace panecast_relay {

class Relay;

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(Relay& relay, boost::asio::ip::tcp::socket socket)
      : relay_(relay), stream_(std::move(socket)) {}

  void Start() { Read(); }

 private:
  using Request = boost::beast::http::request<boost::beast::http::empty_body>;

  void Read();
  void Answer(const Request& request);
  void Upgrade(const Request& request);
  void SendFile(const Request& request);
  template <typename Response>
  void Send(std::shared_ptr<Response> response);
  void SendStatus(const Request& request, boost::beast::http::status status);
  void Shut();

  Relay& relay_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
};

}  // namespace panecast_relay
