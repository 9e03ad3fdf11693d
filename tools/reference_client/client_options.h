// The reference client's command line, parsed without touching the library or the
// network, so that a mistyped option is reported before anything starts.
//
//   present --port N [--listen ADDRESS] [--rate FPS] [--depth 8|16|24|32]
//           [--key-interval K] [--share-pid PID ...] [--pieces]
//           [--grant ID | --pointer ID] [--frames N]
//   attend  --port N --id ID [--host 127.0.0.1] [--frames N] [--dump FILE]
//           [--window X,Y,W,H]
// While running, both sides also take commands on standard input (see ConsoleCommand).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panecast_client {

enum class RemoteGrant { kNone, kControl, kPointer };

struct PresentOptions {
  uint16_t port = 0;
  // Where attendees connect: loopback unless told otherwise, so that a share reaches
  // another machine (a relay there, most often) only when the presenter means it to.
  std::string listen = "127.0.0.1";
  uint32_t listen_address = 0x7F000001;  // `listen` in host byte order
  uint32_t rate = 10;          // captures per second
  uint32_t depth = 0;          // 0: the library's own default
  bool key_interval_set = false;
  uint32_t key_interval = 0;
  std::vector<uint32_t> share_pids;  // empty: the whole screen
  bool pieces = false;         // send one piece per screen band instead of whole packets
  RemoteGrant grant = RemoteGrant::kNone;
  std::string grant_id;
  uint32_t frames = 0;         // stop after this many packets went out; 0: run on
};

struct WindowPlacement {
  int x = 0, y = 0, width = 0, height = 0;  // width 0: let the system place the window
};

struct AttendOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 0;
  std::string id;
  uint32_t frames = 0;  // stop after this many whole frames; 0: until the presenter ends
  std::string dump;     // where to write what the window shows at the end
  WindowPlacement window;
};

// Lines a running client takes on its standard input, one command per line:
//   present: "share PID ..." shares only those processes' windows from the next frame,
//            "share" alone the whole screen again; "quit" ends the session.
//   attend:  "click X Y" clicks the left button at that point of the display window's
//            client area, as the user's hand would; "type WORD" presses and releases
//            the key of each letter or digit of WORD in turn on the display window;
//            "quit" ends the session.
enum class ConsoleVerb { kShare, kClick, kType, kQuit };

struct ConsoleCommand {
  ConsoleVerb verb = ConsoleVerb::kQuit;
  std::vector<uint32_t> numbers;  // share: process ids; click: x, y; type: virtual keys
};

// False with a one-line `error` for a line the side does not understand.
bool ParseConsoleCommand(const std::string& line, bool presenter, ConsoleCommand* out,
                         std::string* error);

// `args` are the words after the command name. False with a one-line `error` when an
// option is unknown, lacks its value or has a value out of range.
bool ParsePresentOptions(const std::vector<std::string>& args, PresentOptions* out,
                         std::string* error);
bool ParseAttendOptions(const std::vector<std::string>& args, AttendOptions* out,
                        std::string* error);

}  // namespace panecast_client
