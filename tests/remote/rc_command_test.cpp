// Remote-control command format and how a command replays as system input.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "remote/rc_command.h"
#include "remote/rc_replay.h"

namespace panecast {
namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kId[] = {'a', 't', '7'};

// A command of `kind` from the controller kId.
RcCommand Command(uint8_t kind, uint16_t message) {
  RcCommand c;
  c.kind = kind;
  c.message = message;
  c.id = kId;
  c.id_length = sizeof(kId);
  return c;
}

RcCommand Mouse(uint16_t message, uint16_t x, uint16_t y, uint16_t data = 0) {
  RcCommand c = Command(kRcMouseCommand, message);
  c.x = x;
  c.y = y;
  c.data = data;
  return c;
}

RcCommand Key(uint16_t message, uint8_t vk) {
  RcCommand c = Command(kRcKeyCommand, message);
  c.virtual_key = vk;
  return c;
}

Bytes Build(const RcCommand& c) {
  Bytes out(kRcMaxCommandSize);
  out.resize(BuildRcCommand(c, out.data(), out.size()));
  return out;
}

TEST(RcCommandTest, MouseCommandHasTheWireLayout) {
  Bytes b = Build(Mouse(kRcMouseWheel, 0x1234, 0x0567, uint16_t(-120)));
  const Bytes expected = {1, 0x0A, 0x02, 0x34, 0x12, 0x67, 0x05, 0x88, 0xFF, 3, 0, 'a', 't', '7'};
  EXPECT_EQ(b, expected);
  RcCommand parsed;
  ASSERT_TRUE(ParseRcCommand(b.data(), b.size(), &parsed));
  EXPECT_EQ(parsed.kind, kRcMouseCommand);
  EXPECT_EQ(parsed.message, kRcMouseWheel);
  EXPECT_EQ(parsed.x, 0x1234);
  EXPECT_EQ(parsed.y, 0x0567);
  EXPECT_EQ(parsed.wheel_delta(), -120);
  EXPECT_TRUE(parsed.IdEquals(kId, sizeof(kId)));
  EXPECT_EQ(parsed.id, b.data() + 11) << "the id is read in place";
}

TEST(RcCommandTest, KeyCommandCarriesOnlyTheVirtualKey) {
  Bytes b = Build(Key(kRcKeyUp, 0x1B));
  const Bytes expected = {2, 0x01, 0x01, 0x1B, 0, 0, 0, 0, 0, 3, 0, 'a', 't', '7'};
  EXPECT_EQ(b, expected);
  // Bytes 4 to 8 are not meaningful in a key command: whatever a sender puts there is
  // not taken for coordinates.
  for (int i = 4; i < 9; ++i) b[i] = 0xEE;
  RcCommand parsed;
  ASSERT_TRUE(ParseRcCommand(b.data(), b.size(), &parsed));
  EXPECT_EQ(parsed.virtual_key, 0x1B);
  EXPECT_EQ(parsed.message, kRcKeyUp);
  EXPECT_EQ(parsed.y, 0);
  EXPECT_EQ(parsed.data, 0);
}

TEST(RcCommandTest, EmptyAndLongestIdsRoundTrip) {
  RcCommand empty = Mouse(kRcMouseMove, 1, 2);
  empty.id = nullptr;
  empty.id_length = 0;
  Bytes b = Build(empty);
  ASSERT_EQ(b.size(), 11u);
  RcCommand parsed;
  ASSERT_TRUE(ParseRcCommand(b.data(), b.size(), &parsed));
  EXPECT_TRUE(parsed.IdEquals(nullptr, 0));
  EXPECT_FALSE(parsed.IdEquals(kId, sizeof(kId)));

  Bytes id(512);
  for (size_t i = 0; i < id.size(); ++i) id[i] = uint8_t(i * 13);
  RcCommand longest = Mouse(kRcMouseMove, 1, 2);
  longest.id = id.data();
  longest.id_length = 512;
  b = Build(longest);
  ASSERT_EQ(b.size(), 523u);
  ASSERT_TRUE(ParseRcCommand(b.data(), b.size(), &parsed));
  EXPECT_TRUE(parsed.IdEquals(id.data(), id.size()));
  id[511] ^= 1;
  EXPECT_FALSE(parsed.IdEquals(id.data(), id.size())) << "the last id byte counts";
}

TEST(RcCommandTest, BuilderRefusesWhatDoesNotFit) {
  uint8_t small[13];
  EXPECT_EQ(BuildRcCommand(Mouse(kRcMouseMove, 1, 2), small, sizeof(small)), 0u);
  Bytes big(600);
  Bytes id(513);
  RcCommand c = Mouse(kRcMouseMove, 1, 2);
  c.id = id.data();
  c.id_length = 513;
  EXPECT_EQ(BuildRcCommand(c, big.data(), big.size()), 0u);
}

// A client may hand over its whole receive buffer: the command at its start is read as
// it stands, and the bytes after it are not taken for part of it.
TEST(RcCommandTest, CommandAtTheStartOfALongerBufferIsReadAlone) {
  Bytes id(512, 'i');
  RcCommand longest = Mouse(kRcMouseWheel, 640, 480, uint16_t(-240));
  longest.id = id.data();
  longest.id_length = 512;
  const struct {
    const char* what;
    RcCommand command;
    size_t buffer;
  } cases[] = {
      {"one byte more", Mouse(kRcLeftDown, 10, 20), 15},
      {"a receive buffer", Key(kRcKeyDown, 0x41), 4096},
      {"the longest id in a receive buffer", longest, 4096},
  };
  for (const auto& c : cases) {
    Bytes buffer(c.buffer, 0xEE);
    const size_t size = BuildRcCommand(c.command, buffer.data(), buffer.size());
    EXPECT_EQ(size, c.command.size()) << c.what;
    RcCommand parsed;
    if (!ParseRcCommand(buffer.data(), buffer.size(), &parsed)) {
      ADD_FAILURE() << c.what << ": refused";
      continue;
    }
    EXPECT_EQ(parsed.size(), size) << c.what;
    EXPECT_EQ(parsed.kind, c.command.kind) << c.what;
    EXPECT_EQ(parsed.message, c.command.message) << c.what;
    EXPECT_EQ(parsed.x, c.command.x) << c.what;
    EXPECT_EQ(parsed.y, c.command.y) << c.what;
    EXPECT_EQ(parsed.data, c.command.data) << c.what;
    EXPECT_EQ(parsed.virtual_key, c.command.virtual_key) << c.what;
    EXPECT_TRUE(parsed.IdEquals(c.command.id, c.command.id_length)) << c.what;
  }
}

// Every malformed command is refused before anything is read past its length. Each
// case is an exact-size heap copy so that ASan reports any read beyond it.
TEST(RcCommandTest, MalformedCommandsAreRefused) {
  const Bytes good = Build(Mouse(kRcLeftDown, 10, 20));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  auto with = [&](size_t at, uint8_t v) {
    Bytes b = good;
    b[at] = v;
    return b;
  };
  Bytes long_id(11 + 513, 0);
  long_id[0] = 1;
  long_id[1] = 0x00;
  long_id[2] = 0x02;
  long_id[9] = 0x01;  // n = 513
  long_id[10] = 0x02;
  const Case cases[] = {
      {"empty", {}},
      {"header cut short", Bytes(good.begin(), good.begin() + 10)},
      {"id cut short", Bytes(good.begin(), good.end() - 1)},
      {"id length past the end", with(9, 200)},
      {"id over 512 bytes", long_id},
      {"unknown kind", with(0, 3)},
      {"kind 0", with(0, 0)},
      {"mouse kind, key message", with(2, 0x01)},
      {"mouse message below range", with(1, 0xFF)},
      {"mouse message above range", with(1, 0x0B)},
      {"key kind, mouse message", with(0, 2)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size()]);
    if (!c.bytes.empty()) std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
    RcCommand out;
    out.kind = 99;
    EXPECT_FALSE(ParseRcCommand(exact.get(), c.bytes.size(), &out)) << c.what;
    EXPECT_EQ(out.kind, 99) << c.what << ": untouched on refusal";
  }
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[cut + 1]);
    std::memcpy(exact.get(), good.data(), cut);
    RcCommand out;
    EXPECT_FALSE(ParseRcCommand(exact.get(), cut, &out)) << "cut to " << cut;
  }
  RcCommand out;
  EXPECT_FALSE(ParseRcCommand(nullptr, 11, &out));
}

TEST(RcReplayTest, EveryMouseMessageHasItsFlags) {
  struct Case {
    uint16_t message;
    uint32_t flags;
  };
  const Case cases[] = {
      {kRcMouseMove, 0x0001},       {kRcLeftDown, 0x0002},   {kRcLeftDoubleClick, 0x0002},
      {kRcLeftUp, 0x0004},          {kRcRightDown, 0x0008},  {kRcRightDoubleClick, 0x0008},
      {kRcRightUp, 0x0010},         {kRcMiddleDown, 0x0020}, {kRcMiddleDoubleClick, 0x0020},
      {kRcMiddleUp, 0x0040},        {kRcMouseWheel, 0x0800}, {kRcKeyDown, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MouseFlagsForMessage(c.message), c.flags) << std::hex << c.message;
    if (c.flags) {
      EXPECT_EQ(MouseReplayFor(Mouse(c.message, 0, 0), 1, 1).flags, c.flags | 0x8000)
          << "always absolute";
    }
  }
}

TEST(RcReplayTest, PositionsScaleToTheAbsoluteRangeOfTheScreen) {
  // A 1024 x 768 screen, the factors the capture set-up computes.
  const double sx = 65535.0 / 1023, sy = 65535.0 / 767;
  struct Case {
    uint16_t x, y;
    int32_t ax, ay;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {1023, 767, 65535, 65535},  // the last pixel is the end of the range
      {512, 384, 32799, 32810},   // 32799.53..., 32810.22... truncated
      {1, 1, 64, 85},
      {5000, 5000, 65535, 65535}, // off the screen: pinned to its edge
  };
  for (const Case& c : cases) {
    MouseReplay r = MouseReplayFor(Mouse(kRcMouseMove, c.x, c.y), sx, sy);
    EXPECT_EQ(r.x, c.ax) << c.x;
    EXPECT_EQ(r.y, c.ay) << c.y;
  }
  // Before the capture set-up the factors are 0: every position replays as (0, 0).
  MouseReplay unset = MouseReplayFor(Mouse(kRcMouseMove, 700, 500), 0, 0);
  EXPECT_EQ(unset.x, 0);
  EXPECT_EQ(unset.y, 0);
  // A one-pixel screen gives an infinite factor; it must not overflow.
  EXPECT_EQ(ScaleToAbsolute(3, 65535.0 / 0.0), 65535);
  EXPECT_EQ(ScaleToAbsolute(0, 65535.0 / 0.0), 0);
}

TEST(RcReplayTest, WheelDeltaIsSignedOtherDataIsNot) {
  EXPECT_EQ(MouseReplayFor(Mouse(kRcMouseWheel, 0, 0, uint16_t(-120)), 1, 1).data, 0xFFFFFF88u);
  EXPECT_EQ(MouseReplayFor(Mouse(kRcMouseWheel, 0, 0, 240), 1, 1).data, 240u);
  EXPECT_EQ(MouseReplayFor(Mouse(kRcMouseMove, 0, 0, 0), 1, 1).data, 0u);
  EXPECT_EQ(MouseReplayFor(Mouse(kRcLeftDown, 0, 0, 0xFF88), 1, 1).data, 0xFF88u)
      << "outside the wheel the field is taken unsigned";
}

TEST(RcReplayTest, KeysUseTheVirtualKeyAsScanCode) {
  KeyReplay down = KeyReplayFor(Key(kRcKeyDown, 0x41));
  EXPECT_EQ(down.virtual_key, 0x41);
  EXPECT_EQ(down.scan_code, 0x41);
  EXPECT_EQ(down.flags, 0u);
  EXPECT_EQ(KeyReplayFor(Key(kRcKeyUp, 0x41)).flags, 2u);
}

}  // namespace
}  // namespace panecast
