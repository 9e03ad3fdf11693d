// The relay against a direct link, with 1, 10 and 50 attendees on loopback: the same
// presenter sends the same packets either straight to its attendees (as a presenting
// client does, writing each packet to each of them) or to one relay that passes them on.
//
// Latency: packets go one at a time, the next once every attendee has the last, and each
// attendee notes when each arrived; p50 and p99 over every (packet, attendee) pair are the
// path's own delay, with no queue in front of it. Throughput: packets go back to back and
// the rate is packets per second until the last attendee has the last one. Both are
// printed as relay / direct ratios. Every attendee must get every packet, in order, or
// the program exits non-zero; timing never does.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "frame_codec.h"
#include "packet/packet_layout.h"
#include "packet/packet_reader.h"
#include "relay.h"
#include "share_packets.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using panecast_client::FrameType;

constexpr size_t kTileBytes = 8 * 1024;  // a difference frame of some typing and a clock
constexpr uint32_t kLatencyPackets = 400;
constexpr uint32_t kThroughputPackets = 2000;
constexpr uint32_t kPackets = 1 + kLatencyPackets + kThroughputPackets;  // key frame first

// Attendees on one thread of their own, each noting when each packet arrived.
class Attendees {
 public:
  explicit Attendees(int count) {
    for (int i = 0; i < count; ++i) peers_.push_back(std::make_unique<Peer>(io_));
  }
  ~Attendees() {
    io_.stop();
    if (thread_.joinable()) thread_.join();
  }

  bool Connect(uint16_t port) {
    for (auto& p : peers_) {
      boost::system::error_code e;
      p->socket.connect({asio::ip::address_v4::loopback(), port}, e);
      if (e) return false;
      p->socket.set_option(tcp::no_delay(true), e);
      std::vector<uint8_t> hello;
      const uint8_t id[] = {'b'};
      panecast_client::AppendFrame(FrameType::kHello, id, 1, &hello);
      asio::write(p->socket, asio::buffer(hello), e);
      if (e) return false;
    }
    return true;
  }

  void Start() {
    for (auto& p : peers_) Read(*p);
    thread_ = std::thread([this] { io_.run(); });
  }

  // True when every attendee has packet `seq`; false as soon as one broke the order.
  bool AllHave(uint32_t seq) const {
    for (const auto& p : peers_)
      if (p->next.load(std::memory_order_acquire) <= seq) return false;
    return true;
  }
  bool broken() const { return broken_; }
  const std::vector<Clock::time_point>& arrivals(size_t i) const { return peers_[i]->arrived; }
  size_t size() const { return peers_.size(); }

 private:
  struct Peer {
    explicit Peer(asio::io_context& io) : socket(io), arrived(kPackets) {}
    tcp::socket socket;
    panecast_client::FrameReader reader{panecast_client::FrameSender::kPresenter};
    std::array<uint8_t, 64 * 1024> chunk;
    std::vector<Clock::time_point> arrived;
    std::atomic<uint32_t> next{0};  // the sequence number expected next
  };

  void Read(Peer& p) {
    p.socket.async_read_some(asio::buffer(p.chunk), [this, &p](boost::system::error_code e,
                                                               size_t got) {
      if (e) return;
      const Clock::time_point now = Clock::now();
      p.reader.Feed(p.chunk.data(), got);
      panecast_client::Frame frame;
      while (p.reader.Next(&frame)) {
        const uint32_t seq = panecast::PacketFrameSeq(frame.payload);
        if (seq != p.next.load() || seq >= kPackets) {  // the reader takes packets alone
          broken_ = true;
          return;
        }
        p.arrived[seq] = now;
        p.next.store(seq + 1, std::memory_order_release);
      }
      Read(p);
    });
  }

  asio::io_context io_;
  std::vector<std::unique_ptr<Peer>> peers_;
  std::atomic<bool> broken_{false};
  std::thread thread_;
};

struct Figures {
  double p50_us = 0, p99_us = 0, packets_per_second = 0;
  bool ok = false;
};

// Sends every packet to `links`, measuring as the header says. `lost` tells when an
// attendee will never see a packet (the relay let it fall behind).
Figures Measure(std::vector<tcp::socket*> links, Attendees& attendees,
                const std::function<bool()>& lost) {
  std::vector<std::vector<uint8_t>> framed(kPackets);
  for (uint32_t seq = 0; seq < kPackets; ++seq) {
    const std::vector<uint8_t> packet = relay_test::MakePacket(seq, seq == 0, false, kTileBytes);
    panecast_client::AppendFrame(FrameType::kPacket, packet.data(), uint32_t(packet.size()),
                                 &framed[seq]);
  }
  std::vector<Clock::time_point> sent(kPackets);
  const auto send = [&](uint32_t seq) {
    sent[seq] = Clock::now();
    for (tcp::socket* link : links) {
      boost::system::error_code e;
      asio::write(*link, asio::buffer(framed[seq]), e);
    }
  };
  const auto wait_for = [&](uint32_t seq) {
    while (!attendees.AllHave(seq) && !attendees.broken() && !lost()) std::this_thread::yield();
    return attendees.AllHave(seq);
  };
  Figures f;
  // The key frame, then packets one at a time.
  for (uint32_t seq = 0; seq <= kLatencyPackets; ++seq) {
    send(seq);
    if (!wait_for(seq)) return f;
  }
  std::vector<double> delays;
  for (uint32_t seq = 1; seq <= kLatencyPackets; ++seq)
    for (size_t a = 0; a < attendees.size(); ++a)
      delays.push_back(
          std::chrono::duration<double, std::micro>(attendees.arrivals(a)[seq] - sent[seq]).count());
  std::sort(delays.begin(), delays.end());
  f.p50_us = delays[delays.size() / 2];
  f.p99_us = delays[delays.size() * 99 / 100];
  // Back to back.
  const Clock::time_point start = Clock::now();
  for (uint32_t seq = kLatencyPackets + 1; seq < kPackets; ++seq) send(seq);
  if (!wait_for(kPackets - 1)) return f;
  f.packets_per_second =
      kThroughputPackets / std::chrono::duration<double>(Clock::now() - start).count();
  f.ok = true;
  return f;
}

Figures Direct(int count) {
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  Attendees attendees(count);
  if (!attendees.Connect(acceptor.local_endpoint().port())) return {};
  std::vector<std::unique_ptr<tcp::socket>> links;
  std::vector<tcp::socket*> raw;
  for (int i = 0; i < count; ++i) {
    links.push_back(std::make_unique<tcp::socket>(io));
    acceptor.accept(*links.back());
    links.back()->set_option(tcp::no_delay(true));
    raw.push_back(links.back().get());
  }
  attendees.Start();
  return Measure(raw, attendees, [] { return false; });
}

Figures ThroughRelay(int count) {
  asio::io_context io;
  tcp::acceptor acceptor(io, {asio::ip::address_v4::loopback(), 0});
  panecast_relay::RelayOptions options;
  options.from_host = "127.0.0.1";
  options.from_port = acceptor.local_endpoint().port();
  asio::io_context relay_io;
  panecast_relay::Relay relay(relay_io, options, nullptr);
  std::string error;
  if (!relay.Start(&error)) {
    std::fprintf(stderr, "relay: %s\n", error.c_str());
    return {};
  }
  tcp::socket upstream(io);
  acceptor.accept(upstream);
  upstream.set_option(tcp::no_delay(true));
  std::thread relay_thread([&] { relay_io.run(); });
  Attendees attendees(count);
  Figures f;
  if (attendees.Connect(relay.port())) {
    while (relay.counters().attendees < uint32_t(count)) std::this_thread::yield();
    attendees.Start();
    // The relay's hello and key-frame requests wait unread in the socket: the first
    // packet is a key frame whatever they ask.
    f = Measure({&upstream}, attendees, [&] { return relay.counters().fell_behind > 0; });
  }
  asio::post(relay_io, [&] {
    relay.Stop();
    relay_io.stop();
  });
  relay_thread.join();
  return f;
}

}  // namespace

int main() {
  std::printf("relay against a direct link, %u packets of %zu KB tiles one at a time, then %u "
              "back to back\n", kLatencyPackets, kTileBytes / 1024, kThroughputPackets);
  std::printf("attendees |  direct p50 / p99 us  |  relay p50 / p99 us   | latency ratio p50 / p99 "
              "| direct pkt/s | relay pkt/s | rate ratio\n");
  bool ok = true;
  for (int count : {1, 10, 50}) {
    const Figures direct = Direct(count);
    const Figures relayed = ThroughRelay(count);
    if (!direct.ok || !relayed.ok) {
      std::printf("%9d | an attendee missed a packet or got one out of order\n", count);
      ok = false;
      continue;
    }
    std::printf("%9d | %9.1f / %9.1f | %9.1f / %9.1f | %10.2f / %6.2f   | %12.0f | %11.0f | %10.2f\n",
                count, direct.p50_us, direct.p99_us, relayed.p50_us, relayed.p99_us,
                relayed.p50_us / direct.p50_us, relayed.p99_us / direct.p99_us,
                direct.packets_per_second, relayed.packets_per_second,
                relayed.packets_per_second / direct.packets_per_second);
  }
  return ok ? 0 : 1;
}
