// The relay: takes one share from a presenting client (or another relay) as a single
// attendee of it, and passes it on to many attendees of its own.
//
// It connects upstream rather than letting the presenter connect to it, so that a
// presenting client needs no change to feed it and a relay can take another relay as its
// presenter: fan-out grows as a tree, each relay an attendee of the one above. It listens
// as a presenting client does, with the same TCP link, so native attendees and further
// relays connect to it unchanged; browsers come through HTTP and WebSocket on a port of
// their own, since the two are different protocols.
//
// Each attendee starts at a key frame and has a bounded queue (attendee_queue.h); the
// relay asks upstream for a key frame whenever one of them waits for one. A command goes
// upstream only from the attendee that holds control: its id must be the one its
// connection was opened with (the TCP link's hello, the WebSocket address's id) and the
// one the share's last remote-control section named. Everything else is dropped. A
// further relay below this one is an attendee whose commands come from its own
// attendees: once it has shown this relay's relay token (--upstream-token on it; never the
// viewers' token, which every viewer holds) its
// commands need only carry the controller's id, since it enforced the binding itself.
//
// Everything runs on one thread, the io_context's.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "relay_options.h"
#include "share_stream_watcher.h"
#include "web_files.h"

namespace panecast_relay {

class Attendee;
class UpstreamLink;

// What the relay has done so far, readable from any thread.
struct RelayCounters {
  std::atomic<uint64_t> packets{0};            // packets and pieces taken from upstream
  std::atomic<uint32_t> attendees{0};          // watching now
  std::atomic<uint32_t> joined{0};
  std::atomic<uint32_t> fell_behind{0};
  std::atomic<uint32_t> key_frame_requests{0};  // sent upstream
  std::atomic<uint32_t> commands_forwarded{0};
  std::atomic<uint32_t> commands_dropped{0};
  std::atomic<uint32_t> dropped_malformed{0};  // attendees ended for breaking the rules
  std::atomic<uint32_t> refused{0};  // WebSocket upgrades and relays without the token
};

enum class CommandVerdict { kForwarded, kDropped, kMalformed };

class Relay {
 public:
  using tcp = boost::asio::ip::tcp;

  // `log` takes one line per event (attendees joining and leaving); null: silent.
  Relay(boost::asio::io_context& io, const RelayOptions& options, FILE* log);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  // Connects upstream and opens the listening ports. False with a one-line `error`.
  bool Start(std::string* error);
  // Closes everything at once.
  void Stop();
  // `ended` runs once, when the share ends or the relay stops.
  void WhenEnded(std::function<void()> ended) { when_ended_ = std::move(ended); }

  uint16_t port() const { return port_; }
  uint16_t web_port() const { return web_port_; }
  const std::string& token() const { return token_; }
  const std::string& relay_token() const { return relay_token_; }
  const RelayCounters& counters() const { return counters_; }
  // After the share ended: empty when upstream ended it in good order.
  const std::string& failure() const { return failure_; }

  // For the upstream link.
  void OnPacket(const uint8_t* packet, uint32_t length);
  void OnUpstreamEnded(const std::string& failure);

  // For attendees and the sessions that make them.
  boost::asio::io_context& io() { return io_; }
  const RelayOptions& options() const { return options_; }
  const WebFiles& files() const { return files_; }
  int NextNumber() { return ++joined_; }
  void Join(const std::shared_ptr<Attendee>& attendee);
  void Leave(const Attendee& attendee, const std::string& why, bool malformed);
  void FellBehind(const Attendee& attendee);
  void RequestKeyFrame();
  CommandVerdict OnCommand(const Attendee& from, const uint8_t* command, size_t length);
  void Refused() { ++counters_.refused; }

 private:
  void AcceptLink();
  void AcceptWeb();
  void Log(const std::string& line);
  void Ended();

  boost::asio::io_context& io_;
  const RelayOptions options_;
  FILE* log_;
  WebFiles files_;
  std::string token_;
  std::string relay_token_;
  tcp::acceptor link_acceptor_;
  tcp::acceptor web_acceptor_;
  uint16_t port_ = 0;
  uint16_t web_port_ = 0;
  std::shared_ptr<UpstreamLink> upstream_;
  bool share_ended_ = false;
  std::vector<std::shared_ptr<Attendee>> attendees_;
  int joined_ = 0;
  ShareStreamWatcher watcher_;
  bool key_frame_requested_ = false;  // and none has come since
  std::string failure_;
  std::function<void()> when_ended_;
  RelayCounters counters_;
};

}  // namespace panecast_relay
