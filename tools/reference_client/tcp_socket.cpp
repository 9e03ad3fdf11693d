/*
 * Winsock start-up and the two ways the client opens a socket. ListenOn binds, listens and turns
 * blocking off; ConnectTo resolves an IPv4 address and connects in blocking mode, leaving any
 * change of mode to the caller. On failure both write a short text from DescribeSocketError into
 * `error` and return an empty SocketOwner, while the half-made socket is closed by its owner going
 * out of scope.
 */
#include "tcp_socket.h"

#include <ws2tcpip.h>

namespace panecast_client {

WinsockSession::WinsockSession() {
  WSADATA data;
  // Version 2.2 is requested; ok_ lets the destructor call WSACleanup only for a start-up that
  // succeeded.
  ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockSession::~WinsockSession() {
  if (ok_) WSACleanup();
}

std::string DescribeSocketError(int code) {
  switch (code) {
    case WSAECONNREFUSED: return "connection refused";
    case WSAECONNRESET: return "connection reset by peer";
    case WSAECONNABORTED: return "connection aborted";
    case WSAEADDRINUSE: return "address already in use";
    case WSAETIMEDOUT: return "timed out";
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH: return "host unreachable";
  }
  // Codes not listed fall through to their number, so 10013 gives "socket error 10013".
  return "socket error " + std::to_string(code);
}

SocketOwner ListenOn(uint32_t address_host_order, uint16_t port, std::string* error) {
  SocketOwner s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(address_host_order);
  if (!s.valid() || bind(s.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(s.get(), SOMAXCONN) != 0 || !MakeNonBlocking(s.get())) {
    *error = DescribeSocketError(WSAGetLastError());
    return SocketOwner();
  }
  return s;
}

SocketOwner ConnectTo(const std::string& host, uint16_t port, std::string* error) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  // Only the first address the lookup returns is tried.
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found) {
    *error = "unknown host";
    return SocketOwner();
  }
  SocketOwner s(socket(found->ai_family, found->ai_socktype, found->ai_protocol));
  const bool connected =
      s.valid() && connect(s.get(), found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
  // The error is read before freeaddrinfo so that a later call cannot replace it.
  const int code = WSAGetLastError();
  freeaddrinfo(found);
  if (!connected) {
    *error = DescribeSocketError(code);
    return SocketOwner();
  }
  return s;
}

bool MakeNonBlocking(SOCKET s) {
  u_long on = 1;
  // A nonzero FIONBIO value turns blocking off; a failure is only reported as false.
  return ioctlsocket(s, FIONBIO, &on) == 0;
}

}  // namespace panecast_client
