// Feeds arbitrary bytes to the command parser, as DispatchRCCommand receives them from
// the network, and checks that whatever it accepts builds back to the bytes it took.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "remote/rc_command.h"
#include "remote/rc_replay.h"

using namespace panecast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so reading one byte past the input is caught.
  std::vector<uint8_t> command(data, data + size);
  RcCommand c;
  if (!ParseRcCommand(command.data(), command.size(), &c)) return 0;
  uint8_t rebuilt[kRcMaxCommandSize];
  // The command is read from the start of the input; what follows it is not its part.
  size_t length = BuildRcCommand(c, rebuilt, sizeof(rebuilt));
  if (length == 0 || length != c.size() || length > size) std::abort();
  // Bytes a key command does not carry come back as 0; everything else must match.
  for (size_t i = 0; i < length; ++i) {
    bool ignored = c.kind == kRcKeyCommand && i >= 4 && i < 9;
    if (!ignored && rebuilt[i] != command[i]) std::abort();
  }
  MouseReplay m = MouseReplayFor(c, 65535.0 / 1023, 65535.0 / 767);
  if (m.x < 0 || m.x > 65535 || m.y < 0 || m.y > 65535) std::abort();
  return 0;
}
