/*
 * Turns the relay's command-line words into RelayOptions, walking them one option at a time with
 * an ArgumentWalker built over `error`. Each option fills a field of a local copy, and a repeated
 * option overwrites the earlier value. The rules that span options (--from and --port required,
 * --web-root only with --web-port) are checked once every word has been read. `*out` is written
 * only on success, so a caller's defaults survive a failed parse.
 */
#include "relay_options.h"

#include "argument_walker.h"
#include "frame_codec.h"
#include "session_token.h"

namespace panecast_relay {

using panecast_client::ArgumentWalker;
using panecast_client::ParseNumber;

bool ParseRelayOptions(const std::vector<std::string>& args, RelayOptions* out,
                       std::string* error) {
  RelayOptions o;
  ArgumentWalker walk(args, error);
  bool port_given = false;
  while (!walk.Done()) {
    const std::string option = walk.Option();
    bool ok = true;
    uint32_t port = 0;
    if (option == "--from") {
      std::string text;
      ok = walk.Value(option, &text);
      const size_t colon = text.rfind(':');
      if (ok && (colon == std::string::npos || colon == 0 ||
                 !ParseNumber(text.substr(colon + 1), 1, 65535, &port)))
        ok = walk.Fail("--from wants HOST:PORT, not '" + text + "'");
      if (ok) {
        o.from_host = text.substr(0, colon);
        o.from_port = static_cast<uint16_t>(port);
      }
    } else if (option == "--port") {
      ok = walk.Number(option, 0, 65535, &port);
      o.port = static_cast<uint16_t>(port);
      // Tracked apart from the field because 0 is a valid --port (any free port) and so cannot
      // mark "not given".
      port_given = ok;
    } else if (option == "--web-port") {
      ok = walk.Number(option, 0, 65535, &port);
      o.web_port = static_cast<uint16_t>(port);
      o.web = true;
    } else if (option == "--web-root") {
      ok = walk.Value(option, &o.web_root);
    } else if (option == "--listen") {
      ok = walk.Value(option, &o.listen);
    } else if (option == "--token") {
      ok = walk.Value(option, &o.token);
      if (ok && !UsableToken(o.token))
        ok = walk.Fail("--token wants 16 to 256 letters, digits, '-', '.', '_' or '~'");
    } else if (option == "--relay-token") {
      ok = walk.Value(option, &o.relay_token);
      if (ok && !UsableToken(o.relay_token))
        ok = walk.Fail("--relay-token wants 16 to 256 letters, digits, '-', '.', '_' or '~'");
    } else if (option == "--upstream-token") {
      ok = walk.Value(option, &o.upstream_token);
      if (ok && !UsableToken(o.upstream_token))
        ok = walk.Fail("--upstream-token wants 16 to 256 letters, digits, '-', '.', '_' or '~'");
    } else if (option == "--id") {
      ok = walk.Value(option, &o.id);
      if (ok && (o.id.empty() || o.id.size() > panecast_client::kMaxHelloIdLength))
        ok = walk.Fail("--id takes 1 to 512 bytes");
    } else if (option == "--queue-mib") {
      uint32_t mib = 0;
      ok = walk.Number(option, 1, 1024, &mib);
      // Mebibytes to bytes: 32 becomes 32 << 20 = 33554432, and the 1024 ceiling keeps the shift
      // within size_t.
      o.queue_bytes = size_t(mib) << 20;
    } else {
      ok = walk.Fail("unknown option '" + option + "'");
    }
    if (!ok) return false;
  }
  if (o.from_host.empty()) return walk.Fail("the relay needs --from HOST:PORT");
  if (!port_given) return walk.Fail("the relay needs --port");
  if (!o.web_root.empty() && !o.web) return walk.Fail("--web-root needs --web-port");
  *out = o;
  return true;
}

}  // namespace panecast_relay
