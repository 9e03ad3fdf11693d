// Native attendees on the TCP link for the fan-out test: COUNT connections to a relay,
// each saying hello and decoding every packet it receives with the attendee's portable
// decoder (the same code the page runs as WebAssembly), all on one thread.
//
//   link_readers PORT COUNT FOLDER
//
// Reader 0 takes orders on standard input, one a line: "stop" (it stops reading, and its
// small receive buffer soon leaves the relay holding what it owes it) and "go" (it reads
// again). Prints "have N" whenever every reader has taken at least N packets (reader 0
// counts no more once it has stopped: it may miss some), so that whoever feeds the relay
// can wait for them. At the end of the share it prints one
// line per reader, "reader I: PACKETS HASH" (HASH: FNV-1a over the packets' bytes in
// order, as hex), writes each reader's last picture to FOLDER/reader-I.rgba and what
// reader 0 received to FOLDER/reader-0.packets (u32 little-endian length, then the
// bytes, each). Exits non-zero when a connection breaks or a frame is not a share packet.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "argument_walker.h"
#include "frame_codec.h"
#include "packet/byte_io.h"
#include "web_attendee.h"

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using panecast_client::FrameType;

constexpr uint32_t kFnvOffset = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;
// The least the system allows, near enough: the relay, not the kernel, holds the rest.
constexpr int kStallingReceiveBuffer = 4096;

struct Reader {
  explicit Reader(asio::io_context& io) : socket(io) {}
  ~Reader() { pc_destroy(attendee); }
  tcp::socket socket;
  panecast_client::FrameReader frames{panecast_client::FrameSender::kPresenter};
  std::array<uint8_t, 64 * 1024> chunk;
  PcAttendee* attendee = pc_create();
  uint32_t packets = 0;
  uint32_t hash = kFnvOffset;
  bool reading = false;  // a read is under way
  bool stopped = false;     // reader 0 only
  bool has_stopped = false;  // reader 0 only: it may have missed packets since
  std::vector<uint8_t> received;  // reader 0's packets, as the folder's file holds them
};

class Readers {
 public:
  explicit Readers(int count) : orders_(io_, ::dup(STDIN_FILENO)) {
    for (int i = 0; i < count; ++i) readers_.push_back(std::make_unique<Reader>(io_));
  }

  bool Run(uint16_t port) {
    for (size_t i = 0; i < readers_.size(); ++i) {
      Reader& r = *readers_[i];
      boost::system::error_code e;
      r.socket.open(tcp::v4(), e);
      if (!e && i == 0)
        r.socket.set_option(asio::socket_base::receive_buffer_size(kStallingReceiveBuffer), e);
      if (!e) r.socket.connect({asio::ip::address_v4::loopback(), port}, e);
      if (e) return Fail(i, "cannot connect: " + e.message());
      std::vector<uint8_t> hello;
      const std::string id = "reader-" + std::to_string(i);
      panecast_client::AppendFrame(FrameType::kHello, reinterpret_cast<const uint8_t*>(id.data()),
                                   uint32_t(id.size()), &hello);
      asio::write(r.socket, asio::buffer(hello), e);
      if (e) return Fail(i, "cannot say hello: " + e.message());
      Read(i);
    }
    TakeOrder();
    io_.run();
    return !failed_;
  }

  bool Report(const std::string& folder) const {
    for (size_t i = 0; i < readers_.size(); ++i) {
      Reader& r = *readers_[i];
      std::printf("reader %zu: %u %08x\n", i, r.packets, r.hash);
      pc_take_shown(r.attendee);  // everything shown since the start, brought up to date
      const size_t size = size_t(pc_width(r.attendee)) * size_t(pc_height(r.attendee)) * 4;
      const uint8_t* rgba = pc_rgba(r.attendee);
      if (!Write(folder + "/reader-" + std::to_string(i) + ".rgba", rgba, rgba ? size : 0))
        return false;
    }
    const Reader& first = *readers_[0];
    return Write(folder + "/reader-0.packets", first.received.data(), first.received.size());
  }

 private:
  static bool Write(const std::string& path, const uint8_t* bytes, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
  }

  void TakeOrder() {
    asio::async_read_until(orders_, order_, '\n', [this](boost::system::error_code e, size_t) {
      if (e) return;  // no more orders
      std::istream in(&order_);
      std::string line;
      std::getline(in, line);
      Reader& first = *readers_[0];
      first.stopped = line == "stop";
      first.has_stopped |= first.stopped;
      if (!first.stopped && !first.reading && first.socket.is_open()) Read(0);
      TakeOrder();
    });
  }

  void Read(size_t i) {
    Reader& r = *readers_[i];
    r.reading = true;
    r.socket.async_read_some(asio::buffer(r.chunk), [this, i](boost::system::error_code e,
                                                               size_t got) {
      Reader& r = *readers_[i];
      r.reading = false;
      if (e == asio::error::eof) {
        if (r.frames.Finish() != panecast_client::FrameError::kNone)
          return (void)Fail(i, "the link ended inside a frame");
        r.socket.close();
        return Finished();
      }
      if (e) return (void)Fail(i, e.message());
      r.frames.Feed(r.chunk.data(), got);
      panecast_client::Frame frame;
      while (r.frames.Next(&frame)) {
        if (!Take(r, frame)) return (void)Fail(i, "no room for a packet");
      }
      if (r.frames.error() != panecast_client::FrameError::kNone)
        return (void)Fail(i, r.frames.Describe());
      ReportProgress();
      if (!r.stopped) Read(i);
    });
  }

  bool Take(Reader& r, const panecast_client::Frame& frame) {
    for (uint32_t b = 0; b < frame.length; ++b) r.hash = (r.hash ^ frame.payload[b]) * kFnvPrime;
    if (&r == readers_[0].get()) {
      uint8_t length[4];
      panecast::StoreU32(length, frame.length);
      r.received.insert(r.received.end(), length, length + 4);
      r.received.insert(r.received.end(), frame.payload, frame.payload + frame.length);
    }
    uint8_t* room = pc_packet_room(r.attendee, frame.length);
    if (!room) return false;
    std::copy(frame.payload, frame.payload + frame.length, room);
    pc_apply_packet(r.attendee, frame.length);
    ++r.packets;
    return true;
  }

  void ReportProgress() {
    uint32_t least = UINT32_MAX;
    for (const auto& r : readers_)
      if (!r->has_stopped) least = std::min(least, r->packets);
    if (least == UINT32_MAX || least <= reported_) return;
    reported_ = least;
    std::printf("have %u\n", least);
    std::fflush(stdout);
  }

  // Every link has ended: orders are no longer taken.
  void Finished() {
    for (const auto& r : readers_)
      if (r->socket.is_open()) return;
    boost::system::error_code ignored;
    orders_.close(ignored);
  }

  bool Fail(size_t i, const std::string& why) {
    std::fprintf(stderr, "reader %zu: %s\n", i, why.c_str());
    failed_ = true;
    io_.stop();
    return false;
  }

  asio::io_context io_;
  asio::posix::stream_descriptor orders_;
  asio::streambuf order_;
  std::vector<std::unique_ptr<Reader>> readers_;
  uint32_t reported_ = 0;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  uint32_t port = 0, count = 0;
  if (argc != 4 || !panecast_client::ParseNumber(argv[1], 1, 65535, &port) ||
      !panecast_client::ParseNumber(argv[2], 1, 1000, &count)) {
    std::fprintf(stderr, "usage: link_readers PORT COUNT FOLDER\n");
    return 2;
  }
  Readers readers(static_cast<int>(count));
  if (!readers.Run(uint16_t(port))) return 1;
  return readers.Report(argv[3]) ? 0 : 1;
}
