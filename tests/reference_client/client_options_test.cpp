// The reference client's command line: every option lands where it belongs, and every
// mistake is refused with a line that names it.
#include "client_options.h"

#include <gtest/gtest.h>

namespace panecast_client {
namespace {

// --share-pid takes every number that follows it up to the next option, here 12 and 34.
TEST(ClientOptions, PresentTakesEveryOption) {
  PresentOptions o;
  std::string error;
  ASSERT_TRUE(ParsePresentOptions({"--port", "5000", "--listen", "192.168.1.20", "--rate", "25",
                                   "--depth", "24",
                                   "--key-interval", "0", "--share-pid", "12", "34", "--pieces",
                                   "--pointer", "alice", "--frames", "7"},
                                  &o, &error))
      << error;
  EXPECT_EQ(o.port, 5000);
  EXPECT_EQ(o.listen, "192.168.1.20");
  EXPECT_EQ(o.listen_address, 0xC0A80114u);
  EXPECT_EQ(o.rate, 25u);
  EXPECT_EQ(o.depth, 24u);
  // A separate flag records that --key-interval was given, so an explicit 0 is not mistaken for
  // "not given".
  EXPECT_TRUE(o.key_interval_set);
  EXPECT_EQ(o.key_interval, 0u);
  EXPECT_EQ(o.share_pids, (std::vector<uint32_t>{12, 34}));
  EXPECT_TRUE(o.pieces);
  // --pointer sets both the grant kind and the grant id, in the same way --grant does with
  // kControl.
  EXPECT_EQ(o.grant, RemoteGrant::kPointer);
  EXPECT_EQ(o.grant_id, "alice");
  EXPECT_EQ(o.frames, 7u);
}

TEST(ClientOptions, PresentDefaultsLeaveTheLibraryItsOwnSettings) {
  PresentOptions o;
  std::string error;
  // Only --port is required for presenting; every other option falls back to a default.
  ASSERT_TRUE(ParsePresentOptions({"--port", "1", "--grant", "bob"}, &o, &error)) << error;
  EXPECT_EQ(o.listen, "127.0.0.1");  // only this machine, unless told otherwise
  EXPECT_EQ(o.listen_address, 0x7F000001u);
  EXPECT_EQ(o.rate, 10u);
  // Depth 0 and an unset key interval mean these two settings are not passed on, so the library
  // keeps its own values.
  EXPECT_EQ(o.depth, 0u);
  EXPECT_FALSE(o.key_interval_set);
  EXPECT_TRUE(o.share_pids.empty());
  EXPECT_FALSE(o.pieces);
  EXPECT_EQ(o.grant, RemoteGrant::kControl);
  EXPECT_EQ(o.frames, 0u);
}

TEST(ClientOptions, AttendTakesEveryOption) {
  AttendOptions o;
  std::string error;
  ASSERT_TRUE(ParseAttendOptions({"--host", "localhost", "--port", "65535", "--id", "bob",
                                  "--frames", "3", "--dump", "c:\\out.bmp", "--window",
                                  "-10,20,300,200"},
                                 &o, &error))
      << error;
  EXPECT_EQ(o.host, "localhost");
  EXPECT_EQ(o.port, 65535);
  EXPECT_EQ(o.id, "bob");
  EXPECT_EQ(o.frames, 3u);
  EXPECT_EQ(o.dump, "c:\\out.bmp");
  // A negative window position is accepted; only the width and height must be positive.
  EXPECT_EQ(o.window.x, -10);
  EXPECT_EQ(o.window.y, 20);
  EXPECT_EQ(o.window.width, 300);
  EXPECT_EQ(o.window.height, 200);
}

// `present` chooses which parser the line goes to; `error_mentions` is a piece of text the refusal
// message must contain.
struct BadLine {
  bool present;
  std::vector<std::string> args;
  const char* error_mentions;
};

TEST(ClientOptions, RefusesMistakesWithALineNamingThem) {
  // 513 characters is one past the 512 allowed for --grant and --id.
  const std::string long_id(513, 'x');
  // The cases cover the following: presenting needs --port in the range 1 to 65535; depths 12 and
  // 40 are refused; --listen wants exactly four dotted decimal parts of 0 to 255 with no extra
  // leading zeros; attending needs both --port and --id; --window needs four numbers with a
  // nonzero width; and --frames must fit in 32 bits.
  const BadLine cases[] = {
      {true, {}, "--port"},
      {true, {"--port"}, "--port needs a value"},
      {true, {"--port", "0"}, "--port"},
      {true, {"--port", "65536"}, "--port"},
      {true, {"--port", "80x"}, "80x"},
      {true, {"--port", "-80"}, "-80"},
      {true, {"--port", "1", "--depth", "12"}, "--depth"},
      {true, {"--port", "1", "--depth", "40"}, "--depth"},
      {true, {"--port", "1", "--rate", "0"}, "--rate"},
      {true, {"--port", "1", "--share-pid"}, "--share-pid needs a value"},
      {true, {"--port", "1", "--grant", "a", "--pointer", "b"}, "exclude"},
      {true, {"--port", "1", "--grant", long_id}, "512"},
      {true, {"--port", "1", "--speed", "3"}, "--speed"},
      {true, {"--port", "1", "--listen"}, "--listen needs a value"},
      {true, {"--port", "1", "--listen", "localhost"}, "--listen wants an IPv4 address"},
      {true, {"--port", "1", "--listen", "256.0.0.1"}, "not '256.0.0.1'"},
      {true, {"--port", "1", "--listen", "10.0.0"}, "not '10.0.0'"},
      {true, {"--port", "1", "--listen", "10.0.0.1.2"}, "not '10.0.0.1.2'"},
      {true, {"--port", "1", "--listen", "10.0.0."}, "not '10.0.0.'"},
      {true, {"--port", "1", "--listen", "10..0.1"}, "not '10..0.1'"},
      {true, {"--port", "1", "--listen", "10.0.0.0001"}, "not '10.0.0.0001'"},
      {true, {"--port", "1", "--listen", "10.0.0.-1"}, "not '10.0.0.-1'"},
      {true, {"--port", "1", "--listen", "::1"}, "not '::1'"},
      {false, {"--id", "bob"}, "--port"},
      {false, {"--port", "5"}, "--id"},
      {false, {"--port", "5", "--id", long_id}, "512"},
      {false, {"--port", "5", "--id", "a", "--window", "1,2,3"}, "1,2,3"},
      {false, {"--port", "5", "--id", "a", "--window", "1,2,0,4"}, "1,2,0,4"},
      {false, {"--port", "5", "--id", "a", "--frames", "4294967296"}, "--frames"},
  };
  for (const BadLine& c : cases) {
    std::string joined;
    // Each argument is cut to 20 characters so that the 513-character id does not flood the trace.
    for (const std::string& a : c.args) joined += a.substr(0, 20) + " ";
    SCOPED_TRACE(joined);
    std::string error;
    PresentOptions p;
    AttendOptions a;
    const bool ok = c.present ? ParsePresentOptions(c.args, &p, &error)
                              : ParseAttendOptions(c.args, &a, &error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error_mentions), std::string::npos) << error;
  }
}

// `presenter` chooses which side parses `line`; `verb` and `numbers` are checked only when `ok` is
// true.
struct ConsoleLine {
  bool presenter;
  const char* line;
  bool ok;
  ConsoleVerb verb;
  std::vector<uint32_t> numbers;
};

// The presenter takes only share and quit, and the attendee only click, type and quit. Share takes
// any count of 32-bit numbers, click exactly two numbers of at most 65535, and type one word of
// letters and digits, uppercased into key codes, so "aZ09" gives 'A', 'Z', '0', '9'.
TEST(ConsoleCommands, EachSideTakesOnlyItsOwnWellFormedLines) {
  const ConsoleLine cases[] = {
      {true, "share 12 4000000000", true, ConsoleVerb::kShare, {12, 4000000000u}},
      {true, "  share  ", true, ConsoleVerb::kShare, {}},
      {true, "quit", true, ConsoleVerb::kQuit, {}},
      {false, "click 100 65535", true, ConsoleVerb::kClick, {100, 65535}},
      {false, "type aZ09", true, ConsoleVerb::kType, {'A', 'Z', '0', '9'}},
      {false, "quit", true, ConsoleVerb::kQuit, {}},
      {true, "click 1 2", false, ConsoleVerb::kQuit, {}},
      {false, "share 5", false, ConsoleVerb::kQuit, {}},
      {false, "click 1", false, ConsoleVerb::kQuit, {}},
      {false, "click 1 2 3", false, ConsoleVerb::kQuit, {}},
      {false, "click 65536 2", false, ConsoleVerb::kQuit, {}},
      {false, "click -1 2", false, ConsoleVerb::kQuit, {}},
      {false, "type", false, ConsoleVerb::kQuit, {}},
      {false, "type ab cd", false, ConsoleVerb::kQuit, {}},
      {false, "type a-b", false, ConsoleVerb::kQuit, {}},
      {false, "type a`", false, ConsoleVerb::kQuit, {}},
      {true, "type ab", false, ConsoleVerb::kQuit, {}},
      {true, "share 5x", false, ConsoleVerb::kQuit, {}},
      {true, "share 4294967296", false, ConsoleVerb::kQuit, {}},
      {true, "quit 1", false, ConsoleVerb::kQuit, {}},
      {true, "", false, ConsoleVerb::kQuit, {}},
  };
  for (const ConsoleLine& c : cases) {
    SCOPED_TRACE(std::string(c.presenter ? "present: " : "attend: ") + c.line);
    ConsoleCommand command;
    // Numbers are preset to {99} so that a failed parse can be shown to leave the command
    // unchanged.
    command.numbers = {99};
    std::string error;
    EXPECT_EQ(ParseConsoleCommand(c.line, c.presenter, &command, &error), c.ok);
    if (c.ok) {
      EXPECT_EQ(command.verb, c.verb);
      EXPECT_EQ(command.numbers, c.numbers);
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(command.numbers, std::vector<uint32_t>{99});  // untouched on failure
    }
  }
}

}  // namespace
}  // namespace panecast_client
