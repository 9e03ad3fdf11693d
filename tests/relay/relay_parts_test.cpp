// The relay's parts that need no network: what it reads from the share, each attendee's
// bounded queue, the web page's files and address, its command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "attendee_queue.h"
#include "file_link.h"
#include "packet/packet_layout.h"
#include "packet/packet_reader.h"
#include "relay_options.h"
#include "scene_presenter.h"
#include "session_token.h"
#include "share_packets.h"
#include "share_stream_watcher.h"
#include "web_files.h"

namespace panecast_relay {
namespace {

using relay_test::MakePacket;

// Hands IsController the raw bytes and exact length of `id`, with no terminator, so the test below
// can check that a shorter or longer name than the controller's does not count.
bool Controls(const ShareStreamWatcher& w, const std::string& id) {
  return w.IsController(reinterpret_cast<const uint8_t*>(id.data()), id.size());
}

// Observe's result says whether a newcomer could start at the packet, while the controller is
// taken from every packet that carries a remote-control section, difference frames included, as
// packet 3 shows.
TEST(ShareStreamWatcher, FollowsTheRemoteControlSectionsAndTheKeyFrames) {
  ShareStreamWatcher w;
  auto observe = [&](const std::vector<uint8_t>& p) { return w.Observe(p.data(), p.size()); };
  EXPECT_FALSE(Controls(w, "carol"));
  EXPECT_TRUE(observe(MakePacket(1, true, true, 16, panecast::RC_CONTROL, "carol")));
  EXPECT_TRUE(Controls(w, "carol"));
  EXPECT_FALSE(Controls(w, "caro"));
  EXPECT_FALSE(Controls(w, "carols"));
  EXPECT_FALSE(observe(MakePacket(2)));  // a later piece, or a difference frame, keeps the state
  EXPECT_TRUE(Controls(w, "carol"));
  // A difference frame naming another id replaces the controller outright; carol is no longer one.
  observe(MakePacket(3, false, false, 16, panecast::RC_POINTER, "dave"));
  EXPECT_TRUE(Controls(w, "dave"));
  EXPECT_FALSE(Controls(w, "carol"));
  // An idle section with an empty id leaves no controller at all, so not even the empty id
  // matches.
  observe(MakePacket(4, false, false, 16, panecast::RC_IDLE, ""));
  EXPECT_FALSE(Controls(w, "dave"));
  EXPECT_FALSE(Controls(w, ""));

  // From a presenter whose machine orders bytes the other way.
  auto swapped = MakePacket(5, true, false, 16, panecast::RC_CONTROL, "erin");
  // ToForeignOrder rewrites the packet as a machine of the other byte order would write it; the
  // assert confirms the host-order flag is clear, so the watcher must read the fields swapped to
  // find erin.
  panecast_test::ToForeignOrder(swapped);
  ASSERT_FALSE(swapped[panecast::hdr::kFlags] & panecast::kFlagHostOrder);
  // The copy lets the last check show that Observe read the packet without changing its bytes.
  const auto before = swapped;
  EXPECT_TRUE(w.Observe(swapped.data(), swapped.size()));
  EXPECT_TRUE(Controls(w, "erin"));
  EXPECT_EQ(swapped, before);  // passed on as it came
}

TEST(ShareStreamWatcher, PassesOverPacketsOfALaterVersionUnread) {
  ShareStreamWatcher w;
  auto later = MakePacket(1, true, false, 16, panecast::RC_CONTROL, "carol");
  // A version byte of 2 is beyond what the watcher reads: the key frame is still reported as a
  // starting point, but its remote-control section is not taken up.
  later[panecast::hdr::kVersion] = 2;
  EXPECT_TRUE(w.Observe(later.data(), later.size()));  // a newcomer may still start there
  EXPECT_FALSE(Controls(w, "carol"));
  // A difference frame of the known version right after the unread key frame changes nothing
  // either.
  const auto difference = MakePacket(2, false, false, 16, panecast::RC_CONTROL, "carol");
  EXPECT_FALSE(w.Observe(difference.data(), difference.size()));
  EXPECT_FALSE(Controls(w, "carol"));
  // A key frame of the known version takes carol up again.
  const auto ours = MakePacket(3, true, false, 16, panecast::RC_CONTROL, "carol");
  EXPECT_TRUE(w.Observe(ours.data(), ours.size()));
  EXPECT_TRUE(Controls(w, "carol"));
  // Too short to be a key frame: not a place to start.
  EXPECT_FALSE(w.Observe(ours.data(), 15));
}

// Every byte is 7; the queue tests below only count sizes.
RelayedPacketRef Packet(size_t size) {
  const std::vector<uint8_t> bytes(size, 7);
  return std::make_shared<const RelayedPacket>(bytes.data(), uint32_t(bytes.size()));
}

TEST(AttendeeQueue, StartsAtAKeyFrameAndFallsBehindPastItsBound) {
  using Offered = AttendeeQueue::Offered;
  // Each packet costs its own length plus the link's frame header, so a bound of 3 * framed holds
  // exactly three waiting packets.
  const size_t framed = 100 + panecast_client::kFrameHeadLength;
  AttendeeQueue q(3 * framed);
  // Before any key frame an attendee has nowhere to start, so a difference frame is skipped and
  // the queue stays idle.
  EXPECT_EQ(q.Offer(Packet(100), false), Offered::kSkipped);
  EXPECT_TRUE(q.idle());
  EXPECT_EQ(q.Offer(Packet(100), true), Offered::kQueued);
  // StartSending hands out the front packet and keeps it until Sent; while one is out, it returns
  // null.
  const RelayedPacket* sending = q.StartSending();
  ASSERT_NE(sending, nullptr);
  EXPECT_EQ(q.StartSending(), nullptr);  // one at a time
  for (int i = 0; i < 3; ++i) EXPECT_EQ(q.Offer(Packet(100), false), Offered::kQueued);
  // bytes() counts the packet being sent as well: 1 out plus 3 waiting is 4 * framed, while the
  // waiting ones alone make exactly the bound, which is still accepted.
  EXPECT_EQ(q.bytes(), 4 * framed);
  // The fourth waiting packet passes the bound: everything waiting goes, the one being
  // sent stays, and difference frames are skipped until a key frame.
  EXPECT_EQ(q.Offer(Packet(100), false), Offered::kFellBehind);
  EXPECT_TRUE(q.waiting_for_key_frame());
  // Only the packet being sent is still counted.
  EXPECT_EQ(q.bytes(), framed);
  EXPECT_EQ(q.Offer(Packet(100), false), Offered::kSkipped);
  // Sent releases the packet that was out; with nothing waiting the queue is idle, and only a key
  // frame is queued from here on.
  q.Sent();
  EXPECT_TRUE(q.idle());
  EXPECT_EQ(q.Offer(Packet(100), true), Offered::kQueued);
  EXPECT_FALSE(q.waiting_for_key_frame());
}

// The 5000-byte key frame exceeds the bound of 1000 but is taken because nothing waits; once it is
// out being sent it no longer counts, so 900 plus its header fits, and 200 more pushes the waiting
// bytes past 1000.
TEST(AttendeeQueue, TakesOnePacketLargerThanItsBoundWhenNothingWaits) {
  AttendeeQueue q(1000);
  EXPECT_EQ(q.Offer(Packet(5000), true), AttendeeQueue::Offered::kQueued);
  ASSERT_NE(q.StartSending(), nullptr);
  EXPECT_EQ(q.Offer(Packet(900), false), AttendeeQueue::Offered::kQueued);
  EXPECT_EQ(q.Offer(Packet(200), false), AttendeeQueue::Offered::kFellBehind);
}

class WebFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // Draws new random names until create_directory makes a folder that did not exist, so runs at
    // the same time never share one.
    do {
      base_ = std::filesystem::temp_directory_path() / ("relay_web_" + std::to_string(random()));
    } while (!std::filesystem::create_directory(base_));
    root_ = base_ / "page";
    std::filesystem::create_directories(root_ / "sub");
    Write(root_ / "index.html", "<html>");
    Write(root_ / "decoder.wasm", "wasm");
    Write(root_ / "sub" / "app.js", "js");
    // The dot file inside the root and secret.txt beside it, outside the root, are what the cases
    // below must never reach.
    Write(root_ / ".hidden", "no");
    Write(base_ / "secret.txt", "secret");
  }
  void TearDown() override {
    // Links first, while what they lead to is still there.
    for (const auto& link : links_) relay_test::RemoveFileLink(link);
    std::filesystem::remove_all(base_);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before any
  // test reads it.
  static void Write(const std::filesystem::path& p, const char* text) { std::ofstream(p) << text; }
  bool Link(const std::filesystem::path& target, const std::filesystem::path& link) {
    // Recorded before the attempt, so TearDown also tries to remove a link whose making reported
    // failure.
    links_.push_back(link);
    return relay_test::MakeFileLink(target, link);
  }

  std::filesystem::path base_, root_;
  std::vector<std::filesystem::path> links_;
};

TEST_F(WebFilesTest, ServesThePageFilesWithTheirTypesAndNothingOutside) {
  WebFiles files(root_.string());
  struct Case {
    const char* path;
    const char* type;  // null: not found
  };
  // Besides the served files, the cases try a bare folder, dot segments both raw and
  // percent-escaped, a dot file, a missing file, a double slash and a path without its leading
  // slash; all of these must be refused.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8"},
      {"/index.html", "text/html; charset=utf-8"},
      {"/decoder.wasm", "application/wasm"},
      {"/sub/app.js", "text/javascript; charset=utf-8"},
      {"/sub", nullptr},            // a folder: no listing
      {"/sub/", nullptr},
      {"/../secret.txt", nullptr},
      {"/sub/../index.html", nullptr},
      {"/%2e%2e/secret.txt", nullptr},
      {"/.hidden", nullptr},
      {"/missing.js", nullptr},
      {"//etc/passwd", nullptr},
      {"index.html", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string file, type;
    const bool found = files.Find(c.path, &file, &type);
    // ASSERT stops at the first wrong case, and SCOPED_TRACE names its path in the failure.
    ASSERT_EQ(found, c.type != nullptr);
    if (found) {
      EXPECT_EQ(type, c.type);
    }
  }
  std::string file, type;
  // With an empty root, not even the index is found.
  EXPECT_FALSE(WebFiles("").Find("/", &file, &type));
}

// Windows' own standard library sees no links; the relay asks the system where a link
// leads, so that one inside the folder serves only what lies inside it there too.
TEST_F(WebFilesTest, ServesALinkOnlyWhenItLeadsToAFileInsideTheFolder) {
  // Both links must be made for the test to mean anything; if either fails it is skipped rather
  // than failed.
  if (!Link(base_ / "secret.txt", root_ / "escape.txt") ||
      !Link(root_ / "sub" / "app.js", root_ / "inside.txt"))
    GTEST_SKIP() << "this system makes no symbolic links for an ordinary user";
  WebFiles files(root_.string());
  std::string file, type;
  // The link lies inside the folder but leads to secret.txt outside it; if it were served, the
  // message shows which file came back.
  EXPECT_FALSE(files.Find("/escape.txt", &file, &type)) << file;
  ASSERT_TRUE(files.Find("/inside.txt", &file, &type));
  EXPECT_EQ(type, "text/javascript; charset=utf-8");  // what the link leads to
  // The file returned is the one the link leads to, not the link itself.
  EXPECT_EQ(std::filesystem::path(file).filename(), "app.js");
}

TEST(WebAddress, ReadsQueryValuesAndRefusesBadEscapes) {
  std::string path, query, value;
  // %C3%BC decodes to two bytes and + to a space, as the expected value below shows.
  SplitTarget("/ws?token=abc&id=J%C3%BCrgen+M", &path, &query);
  EXPECT_EQ(path, "/ws");
  EXPECT_EQ(QueryValue(query, "token", &value), QueryLookup::kFound);
  EXPECT_EQ(value, "abc");
  EXPECT_EQ(QueryValue(query, "id", &value), QueryLookup::kFound);
  EXPECT_EQ(value, "J\xC3\xBCrgen M");
  EXPECT_EQ(QueryValue(query, "d", &value), QueryLookup::kAbsent);
  // Names match whole: xid does not answer for id.
  EXPECT_EQ(QueryValue("xid=1", "id", &value), QueryLookup::kAbsent);
  // A % needs two hex digits after it; short or non-hex escapes get their own result, apart from
  // absence.
  EXPECT_EQ(QueryValue("id=%4", "id", &value), QueryLookup::kBadlyEscaped);
  EXPECT_EQ(QueryValue("id=%zz", "id", &value), QueryLookup::kBadlyEscaped);
}

TEST(SessionToken, IsRandomHexAndComparedWhole) {
  const std::string a = MakeSessionToken(), b = MakeSessionToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_TRUE(TokenMatches(a, a));
  // A shorter or a longer candidate both fail, so the whole token is compared, not a prefix of
  // either.
  EXPECT_FALSE(TokenMatches(a, a.substr(0, 31)));
  EXPECT_FALSE(TokenMatches(a, a + "0"));
  EXPECT_FALSE(TokenMatches(a, ""));
  EXPECT_FALSE(UsableToken("short"));
  EXPECT_FALSE(UsableToken("has space in it .."));
  // Besides hex digits, - _ . and ~ are accepted in a token.
  EXPECT_TRUE(UsableToken("0123456789abcdef-_.~"));
}

TEST(RelayOptions, TakesEveryOptionAndRefusesMistakes) {
  RelayOptions o;
  std::string error;
  // --from takes host and port in one value, split at the colon.
  ASSERT_TRUE(ParseRelayOptions({"--from", "host.example:4000", "--port", "5000", "--web-port",
                                 "8080", "--web-root", "/srv/page", "--listen", "0.0.0.0",
                                 "--token", "0123456789abcdef", "--id", "edge", "--queue-mib",
                                 "4", "--upstream-token", "fedcba9876543210", "--relay-token",
                                 "relays-only-0123"},
                                &o, &error))
      << error;
  EXPECT_EQ(o.from_host, "host.example");
  EXPECT_EQ(o.from_port, 4000);
  EXPECT_EQ(o.port, 5000);
  EXPECT_TRUE(o.web);
  EXPECT_EQ(o.web_port, 8080);
  EXPECT_EQ(o.web_root, "/srv/page");
  EXPECT_EQ(o.listen, "0.0.0.0");
  EXPECT_EQ(o.token, "0123456789abcdef");
  EXPECT_EQ(o.id, "edge");
  // --queue-mib is in mebibytes: 4 << 20 bytes.
  EXPECT_EQ(o.queue_bytes, size_t(4) << 20);
  EXPECT_EQ(o.upstream_token, "fedcba9876543210");
  EXPECT_EQ(o.relay_token, "relays-only-0123");

  RelayOptions defaults;
  // Only --from and --port are required; everything else has a default.
  ASSERT_TRUE(ParseRelayOptions({"--from", "h:1", "--port", "2"}, &defaults, &error));
  EXPECT_EQ(defaults.listen, "127.0.0.1");
  EXPECT_FALSE(defaults.web);
  EXPECT_EQ(defaults.id, "relay");
  EXPECT_TRUE(defaults.token.empty());
  EXPECT_TRUE(defaults.upstream_token.empty());
  EXPECT_TRUE(defaults.relay_token.empty());

  // Port 0 lets the system choose; the relay prints what it bound.
  RelayOptions any_port;
  // Giving --web-port turns the web side on, even when its value is 0.
  ASSERT_TRUE(ParseRelayOptions({"--from", "h:1", "--port", "0", "--web-port", "0"}, &any_port,
                                &error))
      << error;
  EXPECT_EQ(any_port.port, 0);
  EXPECT_TRUE(any_port.web);
  EXPECT_EQ(any_port.web_port, 0);

  // Each list lacks a required option or carries one unacceptable value, such as a port past
  // 65535, an id of 513 characters or an unknown option.
  const std::vector<std::string> bad[] = {
      {"--port", "2"},
      {"--from", "h:1"},
      {"--from", "h", "--port", "2"},
      {"--from", ":1", "--port", "2"},
      {"--from", "h:70000", "--port", "2"},
      {"--from", "h:1", "--port", "2", "--token", "short"},
      {"--from", "h:1", "--port", "2", "--upstream-token", "has space in it .."},
      {"--from", "h:1", "--port", "2", "--relay-token", "short"},
      {"--from", "h:1", "--port", "2", "--id", std::string(513, 'x')},
      {"--from", "h:1", "--port", "2", "--web-root", "/srv"},
      {"--from", "h:1", "--port", "2", "--queue-mib", "0"},
      {"--from", "h:1", "--port", "2", "--verbose"},
      {"--from", "h:1", "--port", "65536"},
      {"--from", "h:1", "--port", "2", "--web-port", "-1"},
  };
  for (const auto& args : bad) {
    // The last argument identifies the case in a failure.
    SCOPED_TRACE(args.back());
    error.clear();
    EXPECT_FALSE(ParseRelayOptions(args, &o, &error));
    // Every refusal must come with a message.
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace panecast_relay
