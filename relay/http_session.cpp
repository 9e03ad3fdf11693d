/*
 * Serves one browser connection. Read parses a request head, and Answer routes it to Upgrade,
 * SendFile or SendStatus. Send writes the response, then reads again while keep-alive holds, or
 * else shuts the sending side. Each async handler captures shared_from_this, so the session lives
 * exactly as long as an operation is pending. A successful Upgrade moves the stream into a
 * WebAttendee, and this session then does no more I/O.
 */
#include "http_session.h"

#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>

#include "frame_codec.h"
#include "relay.h"
#include "session_token.h"
#include "web_attendee.h"

namespace panecast_relay {

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// A request is a line and a few headers; a browser sends far less than this.
constexpr uint32_t kMaxRequestHead = 8 * 1024;
constexpr auto kRequestTime = std::chrono::seconds(30);

}  // namespace

void HttpSession::Read() {
  // A Beast parser handles only one message, so each request gets a fresh one.
  parser_.emplace();
  parser_->header_limit(kMaxRequestHead);
  // A zero body limit makes any request that carries a body fail to read, which shuts the
  // connection.
  parser_->body_limit(0);
  // The timer covers the whole read, and its expiry arrives as an error.
  stream_.expires_after(kRequestTime);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this(), this](beast::error_code error, size_t) {
                     // Errors include the timeout, the peer closing, and a head over the limit.
                     if (error) return Shut();
                     Answer(parser_->get());
                   });
}

void HttpSession::Answer(const Request& request) {
  // The upgrade check comes before the method check.
  if (beast::websocket::is_upgrade(request)) return Upgrade(request);
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return SendStatus(request, http::status::method_not_allowed);
  SendFile(request);
}

void HttpSession::Upgrade(const Request& request) {
  std::string path, query, token, id;
  SplitTarget(std::string(request.target()), &path, &query);
  if (path != "/ws") return SendStatus(request, http::status::not_found);
  // A missing, badly escaped or mismatched token is counted as refused and answered with 403.
  if (QueryValue(query, "token", &token) != QueryLookup::kFound ||
      !TokenMatches(relay_.token(), token)) {
    relay_.Refused();
    return SendStatus(request, http::status::forbidden);
  }
  // Without an id a browser watches but never controls.
  const QueryLookup id_given = QueryValue(query, "id", &id);
  // An absent id is allowed. A badly escaped id, an empty one or one over the hello limit gets
  // 400.
  if (id_given == QueryLookup::kBadlyEscaped ||
      (id_given == QueryLookup::kFound &&
       (id.empty() || id.size() > panecast_client::kMaxHelloIdLength)))
    return SendStatus(request, http::status::bad_request);
  // The stream is moved out here, so this session ends once the read handler's reference goes.
  auto attendee = std::make_shared<WebAttendee>(relay_, relay_.NextNumber(),
                                                relay_.options().queue_bytes,
                                                std::move(stream_), std::move(id));
  attendee->Start(request);
}

void HttpSession::SendFile(const Request& request) {
  std::string path, query, file, type;
  SplitTarget(std::string(request.target()), &path, &query);
  // Find maps the path to a file on disk and its content type, and anything it does not know is
  // 404.
  if (!relay_.files().Find(path, &file, &type)) return SendStatus(request, http::status::not_found);
  http::file_body::value_type body;
  beast::error_code error;
  body.open(file.c_str(), beast::file_mode::scan, error);
  if (error) return SendStatus(request, http::status::not_found);
  const uint64_t size = body.size();
  // HEAD gets the same type and length as GET, with no body.
  if (request.method() == http::verb::head) {
    auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok,
                                                                        request.version());
    response->set(http::field::content_type, type);
    response->content_length(size);
    response->keep_alive(request.keep_alive());
    return Send(response);
  }
  // file_body writes the open file out in pieces as the response goes.
  auto response = std::make_shared<http::response<http::file_body>>(
      std::piecewise_construct, std::make_tuple(std::move(body)),
      std::make_tuple(http::status::ok, request.version()));
  response->set(http::field::content_type, type);
  response->set("X-Content-Type-Options", "nosniff");
  response->content_length(size);
  response->keep_alive(request.keep_alive());
  Send(response);
}

void HttpSession::SendStatus(const Request& request, http::status status) {
  auto response = std::make_shared<http::response<http::string_body>>(status, request.version());
  response->set(http::field::content_type, "text/plain; charset=utf-8");
  // The body is the reason phrase, for example "Not Found\n" for 404. prepare_payload then sets
  // the Content-Length.
  response->body() = std::string(http::obsolete_reason(status)) + "\n";
  response->prepare_payload();
  // A refused upgrade is not followed by another request on the same connection.
  response->keep_alive(request.keep_alive() && !beast::websocket::is_upgrade(request));
  Send(response);
}

template <typename Response>
void HttpSession::Send(std::shared_ptr<Response> response) {
  // The deadline is renewed for the write.
  stream_.expires_after(kRequestTime);
  http::async_write(stream_, *response,
                    [self = shared_from_this(), this, response](beast::error_code error, size_t) {
                      if (error || !response->keep_alive()) return Shut();
                      Read();
                    });
}

void HttpSession::Shut() {
  beast::error_code ignored;
  // Half-closing the socket lets the peer see the end of the stream. Any error is ignored, since
  // the session is finished either way.
  stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
}

}  // namespace panecast_relay
