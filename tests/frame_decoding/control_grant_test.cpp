// Which commands an attendee may send, from the remote-control state the packets carry
// and the ids: mouse commands in control and pointer mode, keys in control only, and
// only from the attendee named.
#include <gtest/gtest.h>

#include <string>

#include "attendee/control_grant.h"

namespace {

using namespace panecast;

// Views a string's characters as bytes without copying; for a temporary such as Bytes("web-7") the
// pointer lives only until the end of that full expression, which covers each call here.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(ControlGrantTest, LetsOnlyTheNamedAttendeeSendWhatItsStateAllows) {
  struct Case {
    uint8_t state;
    std::string controller;
    bool mouse, keys;
  };
  // "web-70" and "web-" differ from the own id "web-7" only in length, and "web-8" in one byte, so
  // a match needs both the same length and the same bytes; idle and ended grant nothing with any
  // id.
  const Case cases[] = {
      {RC_CONTROL, "web-7", true, true},   {RC_POINTER, "web-7", true, false},
      {RC_CONTROL, "web-70", false, false}, {RC_CONTROL, "web-", false, false},
      {RC_CONTROL, "web-8", false, false},
      {RC_IDLE, "", false, false},          {RC_ENDED, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.state) << " " << c.controller);
    ControlGrant grant;
    ASSERT_TRUE(grant.SetOwnId(Bytes("web-7"), 5));
    // Each case starts from control held by this attendee, so a refusal comes from the case's own
    // state or id.
    ASSERT_TRUE(grant.Set(RC_CONTROL, Bytes("web-7"), 5));
    ASSERT_TRUE(grant.Set(c.state, Bytes(c.controller), uint32_t(c.controller.size())));
    EXPECT_EQ(grant.SendsMouse(), c.mouse);
    EXPECT_EQ(grant.SendsKeys(), c.keys);
    EXPECT_EQ(grant.Controls(), c.keys);

    uint8_t out[kRcMaxCommandSize];
    RcCommand click;
    click.kind = kRcMouseCommand;
    click.message = kRcLeftDown;
    click.x = 300;
    click.y = 200;
    const size_t length = grant.BuildCommand(click, out, sizeof(out));
    // A refused build returns 0; an allowed click is the header plus 5 bytes.
    ASSERT_EQ(length, c.mouse ? kRcCommandHeaderSize + 5 : 0u);
    if (length) {
      RcCommand parsed;
      ASSERT_TRUE(ParseRcCommand(out, length, &parsed));
      EXPECT_EQ(parsed.x, 300);
      EXPECT_TRUE(parsed.IdEquals(Bytes("web-7"), 5));
    }
    RcCommand key;
    key.kind = kRcKeyCommand;
    key.message = kRcKeyDown;
    key.virtual_key = 0x41;
    // Key commands build only when Controls() is true, that is, in RC_CONTROL for the named id.
    EXPECT_EQ(grant.BuildCommand(key, out, sizeof(out)) != 0, c.keys);
  }
}

TEST(ControlGrantTest, RefusesOverLongIdsAndKeepsTheControllerOutsideControlAndPointer) {
  ControlGrant grant;
  const std::string too_long(kRcMaxIdLength + 1, 'a');
  EXPECT_FALSE(grant.SetOwnId(Bytes(too_long), uint32_t(too_long.size())));
  // A zero length is refused even with a non-null pointer.
  EXPECT_FALSE(grant.SetOwnId(Bytes("x"), 0));
  ASSERT_TRUE(grant.SetOwnId(Bytes("me"), 2));
  ASSERT_TRUE(grant.Set(RC_CONTROL, Bytes("me"), 2));
  // A cut id could name another attendee: nothing changes.
  EXPECT_FALSE(grant.Set(RC_POINTER, Bytes(too_long), uint32_t(too_long.size())));
  EXPECT_EQ(grant.state(), RC_CONTROL);
  EXPECT_TRUE(grant.Controls());
  // Idle keeps the stored controller id (length 2) but still withdraws mouse rights.
  ASSERT_TRUE(grant.Set(RC_IDLE, nullptr, 0));
  EXPECT_EQ(grant.controller_id_length(), 2);
  EXPECT_FALSE(grant.SendsMouse());
}

}  // namespace
