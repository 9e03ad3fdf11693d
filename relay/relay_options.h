// The relay's command line, parsed before anything is opened:
//
//   panecast_relay --from HOST:PORT --port N [--web-port N] [--web-root DIR]
//                  [--listen ADDRESS] [--token T] [--id ID] [--queue-mib N]
//                  [--relay-token T] [--upstream-token T]
//
// --from     the presenting client (or another relay) to take the share from
// --port     where attendees and further relays connect with the TCP link
// --web-port where browsers load the page (HTTP) and watch (WebSocket); none by default
//            (either port 0: any free port, printed at start for whoever started it)
// --web-root the web page's folder
// --listen   the address both ports open on; 127.0.0.1 unless told otherwise, so a relay
//            is reachable from elsewhere only when its operator means it to be
// --token    what a browser must show to watch; a random one by default
// --relay-token  what a further relay must show to speak for its own attendees; a random
//            one by default, and never the viewers' token: every viewer holds that one in
//            the page's address, and with it could claim to speak for the controller
// --id       the id this relay says hello with upstream; "relay" by default
// --upstream-token  the relay token of the relay this one takes its share from: shown
//            upstream, it lets this relay's controlling attendee drive the presenter
//            through it. Without it commands stop here; a presenting client needs none
// --queue-mib what one attendee may fall behind by before it is brought back with a
//            key frame; 32 MiB by default, some eight full-screen key frames
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace panecast_relay {

struct RelayOptions {
  std::string from_host;
  uint16_t from_port = 0;
  std::string listen = "127.0.0.1";
  uint16_t port = 0;      // 0: any free port
  bool web = false;
  uint16_t web_port = 0;  // 0 with `web`: any free port
  std::string web_root;
  std::string token;      // empty: made at start
  std::string relay_token;  // empty: made at start
  std::string id = "relay";
  std::string upstream_token;  // empty: none shown upstream
  size_t queue_bytes = size_t(32) << 20;
};

// `args` are the words after the program's name. False with a one-line `error` for an
// unknown option, a missing or bad value, or a missing --from or --port.
bool ParseRelayOptions(const std::vector<std::string>& args, RelayOptions* out,
                       std::string* error);

}  // namespace panecast_relay
