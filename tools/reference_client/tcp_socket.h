// Winsock for the reference client: the library start-up, an owner that closes its
// socket once, and the two ways a client opens a connection.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>

namespace panecast_client {

// WSAStartup for as long as it lives.
class WinsockSession {
 public:
  WinsockSession();
  ~WinsockSession();
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

class SocketOwner {
 public:
  SocketOwner() = default;
  explicit SocketOwner(SOCKET s) : socket_(s) {}
  ~SocketOwner() { Close(); }
  SocketOwner(SocketOwner&& other) noexcept : socket_(other.Release()) {}
  SocketOwner& operator=(SocketOwner&& other) noexcept {
    if (this != &other) {
      Close();
      socket_ = other.Release();
    }
    return *this;
  }
  SocketOwner(const SocketOwner&) = delete;
  SocketOwner& operator=(const SocketOwner&) = delete;

  SOCKET get() const { return socket_; }
  bool valid() const { return socket_ != INVALID_SOCKET; }
  SOCKET Release() {
    SOCKET s = socket_;
    socket_ = INVALID_SOCKET;
    return s;
  }
  void Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
};

// A listening socket on address:port (the address in host byte order, INADDR_ANY for
// every interface), or an invalid owner with `error` set.
SocketOwner ListenOn(uint32_t address, uint16_t port, std::string* error);
// A connected socket, or an invalid owner with `error` set ("connection refused", ...).
SocketOwner ConnectTo(const std::string& host, uint16_t port, std::string* error);
// Switches a socket to non-blocking mode.
bool MakeNonBlocking(SOCKET s);
// The text for a Winsock error code, as short as the log line needs.
std::string DescribeSocketError(int code);

}  // namespace panecast_client
