// One connected peer: a non-blocking socket, the frames it sends us, and the bytes we
// still owe it. A peer that stops reading is given a bounded backlog, then dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame_codec.h"
#include "tcp_socket.h"

namespace panecast_client {

class PeerLink {
 public:
  // `sender`: the side the peer is, whose frames alone it may send us.
  PeerLink(SocketOwner socket, FrameSender sender) : socket_(std::move(socket)), reader_(sender) {}

  SOCKET socket() const { return socket_.get(); }

  // Reads everything the socket holds now, or up to the first malformed frame's head.
  // False when the peer is gone; failure() then says why in one line. Whole frames go to
  // Next(), and Malformed() tells after them whether the stream broke.
  bool Receive();
  bool Next(Frame* frame) { return reader_.Next(frame); }
  // After Next() has returned false: true when the stream turned out malformed.
  bool Malformed();
  // True once the peer has closed its side.
  bool closed() const { return closed_; }
  // After the frames are taken from a closed peer: true when it stopped inside a frame.
  bool CutShort();

  // Queues one frame and sends what the socket takes. False when the backlog overflows
  // or the connection broke.
  bool Send(FrameType type, const uint8_t* payload, uint32_t length);
  bool Flush();
  bool HasBacklog() const { return sent_ < outbox_.size(); }

  // Marks the peer as failed for a reason found above the frame layer.
  bool Fail(const std::string& why);
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  // The failure is the peer resetting the connection: what a peer that closes while our
  // data is still on its way does, when it simply leaves.
  bool reset_by_peer() const { return reset_by_peer_; }

 private:
  bool FailOnSocket(int code);

  SocketOwner socket_;
  FrameReader reader_;
  std::vector<uint8_t> outbox_;
  size_t sent_ = 0;
  bool closed_ = false;
  bool reset_by_peer_ = false;
  std::string failure_;
};

}  // namespace panecast_client
