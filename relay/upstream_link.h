// The relay's connection to its presenter (a presenting client or another relay): share
// packets come in, the hello, key-frame requests and the controller's commands go out.
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>
#include <vector>

#include "frame_codec.h"

namespace panecast_relay {

class Relay;

class UpstreamLink : public std::enable_shared_from_this<UpstreamLink> {
 public:
  UpstreamLink(Relay& relay, boost::asio::ip::tcp::socket socket)
      : relay_(relay), socket_(std::move(socket)) {}

  // Says hello with `id`, shows `token` when not empty (the relay above speaks for its
  // attendees then), and reads until the presenter ends the share.
  void Start(const std::string& id, const std::string& token);
  // Queues one frame. False when more than a bound is already waiting: a presenter that
  // takes nothing gets no unbounded pile of commands.
  bool Send(panecast_client::FrameType type, const uint8_t* payload, uint32_t length);
  void Close();

 private:
  void Read();
  void TakeFrames();
  void WriteNext();
  void End(const std::string& failure);

  Relay& relay_;
  boost::asio::ip::tcp::socket socket_;
  panecast_client::FrameReader reader_{panecast_client::FrameSender::kPresenter};
  std::array<uint8_t, 64 * 1024> chunk_;
  std::vector<uint8_t> outbox_;   // frames not yet handed to the socket
  std::vector<uint8_t> sending_;  // the frames the socket is taking now
  bool ended_ = false;
};

}  // namespace panecast_relay
