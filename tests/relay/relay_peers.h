// The relay's counterparts for tests, each on its own io_context so that any thread may
// drive it: the presenter the relay connects to, attendees on the TCP link, browsers on
// WebSocket. Every wait is bounded so that a broken relay fails a test instead of
// hanging it; the bound only ever decides a failure.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame_codec.h"
#include "relay.h"

namespace relay_test {

using boost::asio::ip::tcp;
using Bytes = std::vector<uint8_t>;

constexpr auto kPatience = std::chrono::seconds(20);

// Polls `done` until it holds or patience runs out.
bool WaitUntil(const std::function<bool()>& done);

struct ReceivedFrame {
  panecast_client::FrameType type;
  Bytes payload;
};

// One end of the TCP link, seen from either side: `peer` is the side at the other end,
// whose frames it reads; an attendee's by default, reading a presenter's.
class LinkPeer {
 public:
  explicit LinkPeer(panecast_client::FrameSender peer = panecast_client::FrameSender::kPresenter)
      : socket_(io_), reader_(peer) {}
  // Connects to the relay; a small receive buffer makes a reader that stops fill up soon.
  bool Connect(uint16_t port, int receive_buffer = 0);
  tcp::socket& socket() { return socket_; }
  boost::asio::io_context& io() { return io_; }

  void Send(panecast_client::FrameType type, const Bytes& payload);
  void SendPacket(const Bytes& packet) { Send(panecast_client::FrameType::kPacket, packet); }
  void Hello(const std::string& id);
  // The next whole frame; nothing when the peer closed, broke the framing or kept quiet.
  std::optional<ReceivedFrame> Next();
  // The next packet's sequence number, -1 at the end of the stream.
  long NextSeq();

 private:
  boost::asio::io_context io_;
  tcp::socket socket_;
  panecast_client::FrameReader reader_;
};

// The presenter the relay takes its share from.
class FakePresenter {
 public:
  FakePresenter();
  uint16_t port() const { return port_; }
  // Takes the relay's connection (its connect completed in the backlog already).
  bool Accept();
  LinkPeer& link() { return link_; }
  // The next frame the relay sends upstream.
  std::optional<ReceivedFrame> Next() { return link_.Next(); }
  void Close();

 private:
  LinkPeer link_{panecast_client::FrameSender::kAttendee};  // reads the relay's frames
  tcp::acceptor acceptor_;
  uint16_t port_ = 0;
};

// A browser on the relay's WebSocket.
class Browser {
 public:
  Browser() : ws_(io_) {}
  // True when the relay let the browser watch.
  bool Open(uint16_t port, const std::string& target);
  void SendBinary(const Bytes& message);
  void SendText(const std::string& message);
  // The next message; nothing when the relay ended the connection.
  std::optional<Bytes> Next();
  long NextSeq();

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
};

// The HTTP status a WebSocket upgrade request for `target` is answered with.
int UpgradeStatus(uint16_t port, const std::string& target);

// A relay on a thread of its own, taking its share from `from_port`.
class RelayThread {
 public:
  RelayThread(uint16_t from_port, panecast_relay::RelayOptions options);
  ~RelayThread();
  bool started() const { return started_; }
  panecast_relay::Relay& relay() { return relay_; }
  const panecast_relay::RelayCounters& counters() const { return relay_.counters(); }
  std::string WebTarget(const std::string& id) const;
  // True once the share has ended; the relay's failure() may be read from then on.
  bool ended() const { return ended_.load(std::memory_order_acquire); }

 private:
  boost::asio::io_context io_;
  panecast_relay::Relay relay_;
  bool started_ = false;
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace relay_test
