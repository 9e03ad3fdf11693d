/*
 * Drives the relay's counterparts for tests over loopback. LinkPeer reads by feeding chunks from
 * its socket into a FrameReader until a whole frame comes out, and Browser reads one WebSocket
 * message at a time; both wait through RunWithin, which runs their own io_context until the single
 * pending read finishes or kPatience passes, then cancels it. FakePresenter is a LinkPeer on an
 * acceptor bound to port 0, and RelayThread runs a relay on its own thread with its source pointed
 * at that loopback presenter.
 */
#include "relay_peers.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "packet/packet_reader.h"

namespace relay_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using panecast_client::FrameType;

namespace {

// Runs `io` until the operation started on it finishes; cancels it when patience runs
// out. True when it finished in time.
bool RunWithin(asio::io_context& io, bool& finished, const std::function<void()>& cancel) {
  // Without restart, a context that has run out of work stays stopped and run_one_until would
  // return at once.
  io.restart();
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!finished && std::chrono::steady_clock::now() < deadline)
    io.run_one_until(deadline);
  if (finished) return true;
  // On timeout the cancel makes the pending handler complete with an error; running the context to
  // the end lets it fire while the locals it captured by reference still exist.
  cancel();
  io.restart();
  io.run();
  return false;
}

// -1 for a packet shorter than a header, the same value callers see at the end of a stream.
long SeqOf(const Bytes& packet) {
  return packet.size() >= panecast::kHeaderLength ? long(panecast::PacketFrameSeq(packet.data()))
                                                  : -1;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool LinkPeer::Connect(uint16_t port, int receive_buffer) {
  boost::system::error_code e;
  socket_.open(tcp::v4(), e);
  // The buffer size is set before connect so it holds from the start; 0 keeps the system's
  // default.
  if (!e && receive_buffer)
    socket_.set_option(asio::socket_base::receive_buffer_size(receive_buffer), e);
  if (!e) socket_.connect({asio::ip::address_v4::loopback(), port}, e);
  return !e;
}

void LinkPeer::Send(FrameType type, const Bytes& payload) {
  Bytes frame;
  panecast_client::AppendFrame(type, payload.data(), uint32_t(payload.size()), &frame);
  boost::system::error_code ignored;
  // Write errors are dropped; Send reports nothing.
  asio::write(socket_, asio::buffer(frame), ignored);
}

void LinkPeer::Hello(const std::string& id) {
  Send(FrameType::kHello, Bytes(id.begin(), id.end()));
}

std::optional<ReceivedFrame> LinkPeer::Next() {
  std::array<uint8_t, 64 * 1024> chunk;
  for (;;) {
    panecast_client::Frame frame;
    // A frame already buffered is returned before any new read, so several frames that came in one
    // chunk come out one per call.
    if (reader_.Next(&frame))
      return ReceivedFrame{frame.type, Bytes(frame.payload, frame.payload + frame.length)};
    // After a framing error nothing more is read.
    if (reader_.error() != panecast_client::FrameError::kNone) return std::nullopt;
    bool finished = false;
    boost::system::error_code error;
    size_t got = 0;
    socket_.async_read_some(asio::buffer(chunk), [&](boost::system::error_code e, size_t n) {
      error = e;
      got = n;
      finished = true;
    });
    // A peer that closes ends the read with an error, which, like a timeout, yields nothing.
    if (!RunWithin(io_, finished, [&] { socket_.cancel(); }) || error) return std::nullopt;
    reader_.Feed(chunk.data(), got);
  }
}

long LinkPeer::NextSeq() {
  const auto frame = Next();
  if (!frame || frame->type != FrameType::kPacket) return -1;
  return SeqOf(frame->payload);
}

// Bound to port 0, the system picks the port; the acceptor listens from construction on, so the
// relay can connect before Accept is called.
FakePresenter::FakePresenter() : acceptor_(link_.io(), {asio::ip::address_v4::loopback(), 0}) {
  port_ = acceptor_.local_endpoint().port();
}

bool FakePresenter::Accept() {
  boost::system::error_code e;
  acceptor_.accept(link_.socket(), e);
  return !e;
}

void FakePresenter::Close() {
  boost::system::error_code ignored;
  // Only the sending side is shut, so the relay sees its share end while what it sends upstream
  // can still be read.
  link_.socket().shutdown(tcp::socket::shutdown_send, ignored);
}

bool Browser::Open(uint16_t port, const std::string& target) {
  boost::system::error_code e;
  beast::get_lowest_layer(ws_).connect({asio::ip::address_v4::loopback(), port}, e);
  if (e) return false;
  ws_.handshake("127.0.0.1:" + std::to_string(port), target, e);
  ws_.binary(true);
  return !e;
}

// A hand-made upgrade request whose HTTP response is read whole, so a refusal's status shows where
// Open would only fail; 0 means connecting or the exchange itself failed.
int UpgradeStatus(uint16_t port, const std::string& target) {
  asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code e;
  socket.connect({asio::ip::address_v4::loopback(), port}, e);
  if (e) return 0;
  http::request<http::empty_body> request(http::verb::get, target, 11);
  request.set(http::field::host, "127.0.0.1");
  request.set(http::field::connection, "Upgrade");
  request.set(http::field::upgrade, "websocket");
  request.set(http::field::sec_websocket_version, "13");
  request.set(http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ==");
  http::write(socket, request, e);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  if (!e) http::read(socket, buffer, response, e);
  return e ? 0 : response.result_int();
}

void Browser::SendBinary(const Bytes& message) {
  boost::system::error_code ignored;
  // The message kind is set before each write because it selects the frame type of the next
  // message.
  ws_.binary(true);
  ws_.write(asio::buffer(message), ignored);
}

void Browser::SendText(const std::string& message) {
  boost::system::error_code ignored;
  ws_.text(true);
  ws_.write(asio::buffer(message), ignored);
}

std::optional<Bytes> Browser::Next() {
  // Without clearing, the previous message's bytes would stay in front of this one's.
  buffer_.clear();
  bool finished = false;
  boost::system::error_code error;
  ws_.async_read(buffer_, [&](boost::system::error_code e, size_t) {
    error = e;
    finished = true;
  });
  if (!RunWithin(io_, finished, [&] { beast::get_lowest_layer(ws_).cancel(); }) || error)
    return std::nullopt;
  const auto* data = static_cast<const uint8_t*>(buffer_.data().data());
  return Bytes(data, data + buffer_.size());
}

long Browser::NextSeq() {
  const auto message = Next();
  return message ? SeqOf(*message) : -1;
}

RelayThread::RelayThread(uint16_t from_port, panecast_relay::RelayOptions options)
    : relay_(io_, [&] {
        options.from_host = "127.0.0.1";
        options.from_port = from_port;
        return options;
      }(), stderr) {
  // The callback runs on the relay's thread; the release store pairs with the acquire load in
  // ended().
  relay_.WhenEnded([this] { ended_.store(true, std::memory_order_release); });
  std::string error;
  started_ = relay_.Start(&error);
  if (!started_) std::fprintf(stderr, "relay: %s\n", error.c_str());
  // The thread starts even when Start failed, so the destructor can always join it.
  thread_ = std::thread([this] { io_.run(); });
}

RelayThread::~RelayThread() {
  // Stop runs on the relay's thread; io_.stop then makes run return, so join finishes.
  asio::post(io_, [this] {
    relay_.Stop();
    io_.stop();
  });
  thread_.join();
}

std::string RelayThread::WebTarget(const std::string& id) const {
  // The id is appended as given, without escaping.
  return "/ws?token=" + relay_.token() + (id.empty() ? "" : "&id=" + id);
}

}  // namespace relay_test
