// panecast_relay: passes one presenter's share on to many attendees (relay.h).
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <string>
#include <vector>
#include <cstdio>

#include "relay.h"

namespace {

// The same numbers the reference client uses for the same outcomes.
enum ExitCode {
  kExitOk = 0,
  kExitUsage = 2,
  kExitRefused = 3,      // upstream could not be reached, or a port not opened
  kExitPeerDropped = 4,  // the presenter went away in the middle of a frame or broke the link
  kExitMalformed = 5,    // the presenter sent something that is not a frame of ours
};

const char kUsage[] =
    "usage: panecast_relay --from HOST:PORT --port N [--web-port N] [--web-root DIR]\n"
    "                      [--listen ADDRESS] [--token T] [--id ID] [--queue-mib N]\n"
    "                      [--relay-token T] [--upstream-token T]\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace panecast_relay;
  RelayOptions options;
  std::string error;
  if (!ParseRelayOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error)) {
    std::fprintf(stderr, "relay: %s\n%s", error.c_str(), kUsage);
    return kExitUsage;
  }
  boost::asio::io_context io;
  Relay relay(io, options, stdout);
  if (!relay.Start(&error)) {
    std::fprintf(stderr, "relay: %s\n", error.c_str());
    return kExitRefused;
  }
  std::printf("relaying %s:%u on %s:%u\n", options.from_host.c_str(), options.from_port,
              options.listen.c_str(), relay.port());
  if (options.web)
    std::printf("web page: http://%s:%u/?token=%s\n", options.listen.c_str(), relay.web_port(),
                relay.token().c_str());
  std::printf("relay token (for relays below this one): %s\n", relay.relay_token().c_str());
  std::fflush(stdout);

  boost::asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& e, int) {
    if (!e) relay.Stop();
  });
  // Once the share has ended the loop runs only until the attendees have their due.
  relay.WhenEnded([&] { signals.cancel(); });
  io.run();
  if (relay.failure().empty()) return kExitOk;
  std::fprintf(stderr, "relay: %s\n", relay.failure().c_str());
  return relay.failure().compare(0, 9, "malformed") == 0 ? kExitMalformed : kExitPeerDropped;
}
