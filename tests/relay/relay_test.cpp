// A relay between a fake presenter and attendees of both kinds, all on loopback in one
// process: where newcomers start, what happens to a slow reader, whose commands reach the
// presenter, who may watch, and a relay taking its share from another relay.
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <boost/asio/write.hpp>
#include <thread>

#include "packet/packet_layout.h"
#include "relay_peers.h"
#include "share_packets.h"

namespace relay_test {
namespace {

using panecast_client::FrameType;
using panecast_relay::RelayOptions;

RelayOptions WithWeb() {
  RelayOptions o;
  o.web = true;
  return o;
}

// The presenter takes the relay's connection and its hello.
void Greet(FakePresenter& presenter, const std::string& id) {
  ASSERT_TRUE(presenter.Accept());
  const auto hello = presenter.Next();
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->type, FrameType::kHello);
  EXPECT_EQ(std::string(hello->payload.begin(), hello->payload.end()), id);
}

void ExpectKeyFrameRequest(FakePresenter& presenter) {
  const auto frame = presenter.Next();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->type, FrameType::kKeyFrameRequest);
}

// The next frame that is not a key-frame request. Behind a chain of relays their number
// depends on timing: a lower relay's request that reaches the upper one just after a key
// frame started there asks the presenter for one more.
std::optional<ReceivedFrame> NextBesidesKeyFrameRequests(FakePresenter& presenter) {
  for (;;) {
    auto frame = presenter.Next();
    if (!frame || frame->type != FrameType::kKeyFrameRequest) return frame;
  }
}

TEST(Relay, ANewcomerStartsAtTheFirstPieceOfTheNextKeyFrame) {
  FakePresenter presenter;
  RelayThread relay(presenter.port(), WithWeb());
  ASSERT_TRUE(relay.started());
  Greet(presenter, "relay");

  LinkPeer ann;
  ASSERT_TRUE(ann.Connect(relay.relay().port()));
  ann.Hello("ann");
  Browser bob;
  ASSERT_TRUE(bob.Open(relay.relay().web_port(), relay.WebTarget("bob")));
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().attendees == 2; }));
  // Both newcomers wait for the same key frame: one request stands for both.
  ExpectKeyFrameRequest(presenter);

  const std::vector<Bytes> sent = {
      MakePacket(10), MakePacket(11),
      MakePacket(12, true, true),   // a key frame's first piece
      MakePacket(13, false, true),  // its later pieces
      MakePacket(14), MakePacket(15)};
  for (const Bytes& p : sent) presenter.link().SendPacket(p);

  for (size_t i = 2; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    const auto link = ann.Next();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->type, FrameType::kPacket);
    EXPECT_EQ(link->payload, sent[i]);
    const auto web = bob.Next();
    ASSERT_TRUE(web);
    EXPECT_EQ(*web, sent[i]);
  }
  EXPECT_EQ(relay.counters().key_frame_requests, 1u);
}

// Reads packets until the relay ends the stream, noting each one's sequence number.
class Reader {
 public:
  template <typename Peer>
  explicit Reader(Peer& peer)
      : thread_([this, &peer] {
          for (long seq; (seq = peer.NextSeq()) >= 0;) {
            seqs_.push_back(seq);
            last_ = seq;
          }
        }) {}
  ~Reader() {
    if (thread_.joinable()) thread_.join();
  }
  long last() const { return last_; }
  std::vector<long> Finish() {
    thread_.join();
    return seqs_;
  }

 private:
  std::vector<long> seqs_;
  std::atomic<long> last_{-1};
  std::thread thread_;
};

std::vector<long> Range(long first, long last) {
  std::vector<long> r;
  for (long s = first; s <= last; ++s) r.push_back(s);
  return r;
}

TEST(Relay, ASlowReaderFallsBehindAndComesBackAtAKeyFrameWhileTheOthersGetEverything) {
  FakePresenter presenter;
  RelayOptions options = WithWeb();
  options.queue_bytes = 64 * 1024;
  RelayThread relay(presenter.port(), options);
  ASSERT_TRUE(relay.started());
  Greet(presenter, "relay");

  LinkPeer fast, slow;
  Browser web;
  ASSERT_TRUE(fast.Connect(relay.relay().port()));
  ASSERT_TRUE(slow.Connect(relay.relay().port(), 4096));
  ASSERT_TRUE(web.Open(relay.relay().web_port(), relay.WebTarget("")));
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().attendees == 3; }));
  ExpectKeyFrameRequest(presenter);

  Reader fast_reader(fast), web_reader(web);
  long seq = 100;
  presenter.link().SendPacket(MakePacket(uint32_t(seq), true));
  // Each packet waits until the readers have it, so only the one that stopped reading
  // can fall behind, however the threads are scheduled.
  while (relay.counters().fell_behind == 0 && seq < 2500) {
    presenter.link().SendPacket(MakePacket(uint32_t(++seq), false, false, 16 * 1024));
    ASSERT_TRUE(WaitUntil([&] { return fast_reader.last() == seq && web_reader.last() == seq; }));
  }
  ASSERT_EQ(relay.counters().fell_behind, 1u) << "after packet " << seq;
  const long behind_at = seq;
  ExpectKeyFrameRequest(presenter);

  presenter.link().SendPacket(MakePacket(uint32_t(++seq)));
  presenter.link().SendPacket(MakePacket(uint32_t(++seq)));
  const long key = ++seq;
  presenter.link().SendPacket(MakePacket(uint32_t(key), true));
  presenter.link().SendPacket(MakePacket(uint32_t(++seq)));
  presenter.Close();

  EXPECT_EQ(fast_reader.Finish(), Range(100, seq));
  EXPECT_EQ(web_reader.Finish(), Range(100, seq));
  std::vector<long> late;
  for (long s; (s = slow.NextSeq()) >= 0;) late.push_back(s);
  // What the slow reader's connection held when it fell behind, unbroken, then nothing
  // until the key frame.
  ASSERT_GE(late.size(), 3u);
  const size_t held = late.size() - 2;
  EXPECT_EQ(std::vector<long>(late.begin(), late.begin() + held), Range(100, 100 + long(held) - 1));
  EXPECT_LT(late[held - 1], behind_at);
  EXPECT_EQ(std::vector<long>(late.begin() + held, late.end()), Range(key, key + 1));
}

TEST(Relay, CommandsReachThePresenterOnlyFromTheControllingAttendee) {
  FakePresenter presenter;
  RelayThread relay(presenter.port(), WithWeb());
  ASSERT_TRUE(relay.started());
  Greet(presenter, "relay");

  LinkPeer carol, mallory, anonymous;
  ASSERT_TRUE(carol.Connect(relay.relay().port()));
  carol.Hello("carol");
  ASSERT_TRUE(mallory.Connect(relay.relay().port()));
  mallory.Hello("mallory");
  ASSERT_TRUE(anonymous.Connect(relay.relay().port()));
  Browser dave, eve;
  ASSERT_TRUE(dave.Open(relay.relay().web_port(), relay.WebTarget("dave")));
  ASSERT_TRUE(eve.Open(relay.relay().web_port(), relay.WebTarget("")));
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().attendees == 5; }));
  ExpectKeyFrameRequest(presenter);

  presenter.link().SendPacket(MakePacket(1, true, false, 16, panecast::RC_CONTROL, "carol"));
  ASSERT_EQ(carol.NextSeq(), 1);
  const Bytes from_carol = MakeCommand("carol", 1);
  mallory.Send(FrameType::kCommand, MakeCommand("mallory", 2));  // not the controller
  mallory.Send(FrameType::kCommand, from_carol);                  // another's id
  anonymous.Send(FrameType::kCommand, from_carol);                // said no hello
  dave.SendBinary(from_carol);                                    // another's id, by web
  eve.SendBinary(from_carol);                                     // watches without an id
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().commands_dropped == 5; }));
  carol.Send(FrameType::kCommand, from_carol);
  auto got = presenter.Next();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->type, FrameType::kCommand);
  EXPECT_EQ(got->payload, from_carol);

  // The pointer passes to a browser: its commands go, the former controller's do not.
  presenter.link().SendPacket(MakePacket(2, false, false, 16, panecast::RC_POINTER, "dave"));
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().packets == 2; }));
  carol.Send(FrameType::kCommand, MakeCommand("carol", 3));
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().commands_dropped == 6; }));
  const Bytes from_dave = MakeCommand("dave", 4);
  dave.SendBinary(from_dave);
  got = presenter.Next();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->type, FrameType::kCommand);
  EXPECT_EQ(got->payload, from_dave);

  // Control ends: nobody's commands go. A newcomer's key-frame request is the next thing
  // upstream, so nothing was let through before it.
  presenter.link().SendPacket(MakePacket(3, false, false, 16, panecast::RC_ENDED, ""));
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().packets == 3; }));
  dave.SendBinary(MakeCommand("dave", 5));
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().commands_dropped == 7; }));
  LinkPeer newcomer;
  ASSERT_TRUE(newcomer.Connect(relay.relay().port()));
  ExpectKeyFrameRequest(presenter);
  EXPECT_EQ(relay.counters().commands_forwarded, 2u);
}

TEST(Relay, ABrowserWithoutTheTokenIsRefused) {
  FakePresenter presenter;
  RelayThread relay(presenter.port(), WithWeb());
  ASSERT_TRUE(relay.started());
  Greet(presenter, "relay");
  const uint16_t port = relay.relay().web_port();
  const std::string token = relay.relay().token();
  EXPECT_EQ(token.size(), 32u);

  const std::pair<const char*, std::string> cases[] = {
      {"no token", "/ws?id=x"},
      {"wrong token", "/ws?token=" + std::string(32, '0') + "&id=x"},
      {"token cut short", "/ws?token=" + token.substr(0, 31)},
      {"token with more after it", "/ws?token=" + token + "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(UpgradeStatus(port, c.second), 403);
  }
  EXPECT_EQ(UpgradeStatus(port, relay.WebTarget(std::string(513, 'i'))), 400);
  EXPECT_EQ(UpgradeStatus(port, "/elsewhere?token=" + token), 404);
  EXPECT_EQ(relay.counters().refused, 4u);
  EXPECT_EQ(relay.counters().joined, 0u);

  EXPECT_EQ(UpgradeStatus(port, "/ws?id=x&token=" + token), 101);
  EXPECT_TRUE(WaitUntil([&] { return relay.counters().joined == 1; }));
}

TEST(Relay, AMalformedBrowserMessageEndsThatBrowserAlone) {
  FakePresenter presenter;
  RelayThread relay(presenter.port(), WithWeb());
  ASSERT_TRUE(relay.started());
  Greet(presenter, "relay");

  LinkPeer native;
  ASSERT_TRUE(native.Connect(relay.relay().port()));
  Browser good;
  ASSERT_TRUE(good.Open(relay.relay().web_port(), relay.WebTarget("good")));
  ASSERT_TRUE(WaitUntil([&] { return relay.counters().attendees == 2; }));

  Bytes oversized = MakeCommand(std::string(512, 'o'), 1);
  oversized.push_back(0);
  Bytes unknown_kind = MakeCommand("bad", 1);
  unknown_kind[0] = 9;
  Bytes trailing = MakeCommand("bad", 1);
  trailing.push_back(0);
  const std::pair<const char*, Bytes> cases[] = {
      {"larger than any command", oversized},
      {"unknown kind", unknown_kind},
      {"a command and a byte more", trailing},
      {"shorter than a command", Bytes{1, 0, 2}},
      {"empty", Bytes{}},
  };
  uint32_t ended = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    Browser bad;
    ASSERT_TRUE(bad.Open(relay.relay().web_port(), relay.WebTarget("bad")));
    bad.SendBinary(c.second);
    EXPECT_FALSE(bad.Next());  // the relay ended this connection
    ++ended;
    EXPECT_TRUE(WaitUntil([&] { return relay.counters().dropped_malformed == ended; }));
  }
  Browser texting;
  ASSERT_TRUE(texting.Open(relay.relay().web_port(), relay.WebTarget("texting")));
  texting.SendText("hello");
  EXPECT_FALSE(texting.Next());
  EXPECT_TRUE(WaitUntil([&] { return relay.counters().dropped_malformed == std::size(cases) + 1; }));

  ASSERT_TRUE(WaitUntil([&] { return relay.counters().attendees == 2; }));
  ExpectKeyFrameRequest(presenter);
  presenter.link().SendPacket(MakePacket(7, true));
  presenter.link().SendPacket(MakePacket(8));
  EXPECT_EQ(native.NextSeq(), 7);
  EXPECT_EQ(native.NextSeq(), 8);
  EXPECT_EQ(good.NextSeq(), 7);
  EXPECT_EQ(good.NextSeq(), 8);
}

TEST(Relay, ARelayTakesItsShareFromAnotherRelay) {
  FakePresenter presenter;
  RelayOptions upper_options;
  upper_options.id = "upper";
  RelayThread upper(presenter.port(), upper_options);
  ASSERT_TRUE(upper.started());
  Greet(presenter, "upper");

  RelayOptions lower_options = WithWeb();
  lower_options.id = "lower";
  RelayThread lower(upper.relay().port(), lower_options);
  ASSERT_TRUE(lower.started());
  // The lower relay joins the upper one as a newcomer, which asks the presenter.
  ExpectKeyFrameRequest(presenter);
  LinkPeer zoe;
  ASSERT_TRUE(zoe.Connect(lower.relay().port()));
  zoe.Hello("zoe");
  ASSERT_TRUE(WaitUntil([&] { return lower.counters().attendees == 1; }));

  presenter.link().SendPacket(MakePacket(5));
  presenter.link().SendPacket(MakePacket(6, true));
  presenter.link().SendPacket(MakePacket(7));
  EXPECT_EQ(zoe.NextSeq(), 6);
  EXPECT_EQ(zoe.NextSeq(), 7);

  // A newcomer at the lower relay: its request travels up both relays.
  Browser late;
  ASSERT_TRUE(late.Open(lower.relay().web_port(), lower.WebTarget("late")));
  ExpectKeyFrameRequest(presenter);
  presenter.link().SendPacket(MakePacket(8));
  presenter.link().SendPacket(MakePacket(9, true));
  EXPECT_EQ(late.NextSeq(), 9);
  EXPECT_EQ(zoe.NextSeq(), 8);
  EXPECT_EQ(zoe.NextSeq(), 9);

  // The share ends at the top and the end travels down to every attendee.
  presenter.Close();
  EXPECT_EQ(zoe.NextSeq(), -1);
  zoe.socket().close();  // as a native attendee does at the end of the share
  EXPECT_FALSE(late.Next());
  EXPECT_TRUE(WaitUntil([&] { return lower.counters().attendees == 0; }));
}

TEST(Relay, TheControllerBelowTwoRelaysReachesThePresenterOnlyThroughOneWithTheToken) {
  FakePresenter presenter;
  RelayOptions upper_options;
  upper_options.id = "upper";
  RelayThread upper(presenter.port(), upper_options);
  ASSERT_TRUE(upper.started());
  Greet(presenter, "upper");

  // Three relays below: one showing the upper relay's token, one showing none, one
  // showing a wrong one, which the upper relay turns away.
  RelayOptions trusted_options = WithWeb();
  trusted_options.id = "trusted";
  trusted_options.upstream_token = upper.relay().relay_token();
  RelayThread trusted(upper.relay().port(), trusted_options);
  ASSERT_TRUE(trusted.started());
  RelayOptions plain_options = WithWeb();
  plain_options.id = "plain";
  RelayThread plain(upper.relay().port(), plain_options);
  ASSERT_TRUE(plain.started());
  ASSERT_TRUE(WaitUntil([&] { return upper.counters().attendees == 2; }));
  RelayOptions wrong_options;
  wrong_options.id = "wrong";
  wrong_options.upstream_token = std::string(32, 'f');
  RelayThread wrong(upper.relay().port(), wrong_options);
  ASSERT_TRUE(wrong.started());
  ASSERT_TRUE(WaitUntil([&] { return upper.counters().refused == 1 &&
                                     upper.counters().attendees == 2; }));
  // Every viewer holds the viewers' token in its page's address: it makes no relay.
  RelayOptions viewer_options;
  viewer_options.id = "viewer";
  viewer_options.upstream_token = upper.relay().token();
  RelayThread viewer(upper.relay().port(), viewer_options);
  ASSERT_TRUE(viewer.started());
  ASSERT_TRUE(WaitUntil([&] { return upper.counters().refused == 2 &&
                                     upper.counters().attendees == 2; }));

  // The controller watches below the trusted relay in a browser; someone below the plain
  // relay claims the same id, as does a TCP attendee below the trusted one.
  Browser dave, impostor;
  ASSERT_TRUE(dave.Open(trusted.relay().web_port(), trusted.WebTarget("dave")));
  ASSERT_TRUE(impostor.Open(plain.relay().web_port(), plain.WebTarget("dave")));
  LinkPeer carol;
  ASSERT_TRUE(carol.Connect(trusted.relay().port()));
  carol.Hello("carol");
  ASSERT_TRUE(WaitUntil([&] { return trusted.counters().attendees == 2 &&
                                     plain.counters().attendees == 1; }));
  ExpectKeyFrameRequest(presenter);
  presenter.link().SendPacket(MakePacket(1, true, false, 16, panecast::RC_CONTROL, "dave"));
  ASSERT_EQ(dave.NextSeq(), 1);
  ASSERT_EQ(impostor.NextSeq(), 1);
  ASSERT_EQ(carol.NextSeq(), 1);

  // The plain relay's viewer passes its own relay, which cannot speak for it upstream.
  impostor.SendBinary(MakeCommand("dave", 1));
  ASSERT_TRUE(WaitUntil([&] { return plain.counters().commands_forwarded == 1 &&
                                     upper.counters().commands_dropped == 1; }));
  // Below the trusted relay, carol's claim to dave's id stops at that relay.
  carol.Send(FrameType::kCommand, MakeCommand("dave", 2));
  ASSERT_TRUE(WaitUntil([&] { return trusted.counters().commands_dropped == 1; }));
  const Bytes from_dave = MakeCommand("dave", 3);
  dave.SendBinary(from_dave);
  const auto got = NextBesidesKeyFrameRequests(presenter);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->type, FrameType::kCommand);
  EXPECT_EQ(got->payload, from_dave);
  EXPECT_EQ(upper.counters().commands_forwarded, 1u);

  // A link that showed the token speaks for the controller and for nobody else.
  LinkPeer edge;
  ASSERT_TRUE(edge.Connect(upper.relay().port()));
  edge.Hello("edge");
  edge.Send(FrameType::kRelay,
            Bytes(upper.relay().relay_token().begin(), upper.relay().relay_token().end()));
  edge.Send(FrameType::kCommand, MakeCommand("erin", 4));
  ASSERT_TRUE(WaitUntil([&] { return upper.counters().commands_dropped == 2; }));
  const Bytes for_dave = MakeCommand("dave", 5);
  edge.Send(FrameType::kCommand, for_dave);
  ASSERT_TRUE(WaitUntil([&] { return upper.counters().commands_forwarded == 2; }));
  const auto relayed = NextBesidesKeyFrameRequests(presenter);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->payload, for_dave);
}

TEST(Relay, ARelayTokenAnywhereButRightAfterTheHelloIsMalformed) {
  FakePresenter presenter;
  RelayThread relay(presenter.port(), RelayOptions());
  ASSERT_TRUE(relay.started());
  Greet(presenter, "relay");
  const std::string token = relay.relay().relay_token();
  const Bytes token_bytes(token.begin(), token.end());

  LinkPeer before_hello, late;
  ASSERT_TRUE(before_hello.Connect(relay.relay().port()));
  before_hello.Send(FrameType::kRelay, token_bytes);
  EXPECT_FALSE(before_hello.Next());
  ASSERT_TRUE(late.Connect(relay.relay().port()));
  late.Hello("late");
  late.Send(FrameType::kKeyFrameRequest, {});
  late.Send(FrameType::kRelay, token_bytes);
  EXPECT_FALSE(late.Next());
  EXPECT_TRUE(WaitUntil([&] { return relay.counters().dropped_malformed == 2; }));
}

// Each of the relay's two readers knows which side it reads: a frame of the other side's
// is refused at its head, before its payload (which may never come) is waited for.
TEST(Relay, AFrameFromTheWrongSideIsRefusedAtItsHeadUpstreamAndDownstream) {
  FakePresenter presenter;
  RelayThread relay(presenter.port(), RelayOptions());
  ASSERT_TRUE(relay.started());
  Greet(presenter, "relay");

  // An attendee announcing a full-size share packet, its body never sent.
  LinkPeer attendee;
  ASSERT_TRUE(attendee.Connect(relay.relay().port()));
  attendee.Hello("mallory");
  const uint32_t length = panecast_client::kMaxPacketLength;
  const Bytes packet_head = {uint8_t(FrameType::kPacket), uint8_t(length), uint8_t(length >> 8),
                             uint8_t(length >> 16), uint8_t(length >> 24)};
  boost::asio::write(attendee.socket(), boost::asio::buffer(packet_head));
  EXPECT_TRUE(WaitUntil([&] { return relay.counters().dropped_malformed == 1; }));
  EXPECT_FALSE(attendee.Next());  // the relay closed the connection
  EXPECT_FALSE(relay.ended());    // the share goes on

  // The presenter announcing a command, its body never sent: the share ends there.
  const Bytes command_head = {uint8_t(FrameType::kCommand), 11, 0, 0, 0};
  boost::asio::write(presenter.link().socket(), boost::asio::buffer(command_head));
  ASSERT_TRUE(WaitUntil([&] { return relay.ended(); }));
  EXPECT_EQ(relay.relay().failure(), "malformed frame: a command from the presenter");
}

}  // namespace
}  // namespace relay_test
