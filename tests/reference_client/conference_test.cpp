// A presenter and its attendees as separate panecast_client processes on loopback, an
// attendee in control driving the presenter's window through its own, and peers that
// break the rules: each misbehaving peer is dropped alone with one clear line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "client_process.h"
#include "tcp_socket.h"
#include "test_window.h"

namespace {

using client_test::ClientProcess;
using client_test::FreeLoopbackPort;
using panecast_client::SocketOwner;
using panecast_test::PumpMessages;
using panecast_test::PumpMessagesUntil;

constexpr int kPatternWidth = 200, kPatternHeight = 160, kTickerWidth = 40;

COLORREF PatternColour(int x, int y) {
  return RGB((x / 25) * 30 + 15, (y / 20) * 30 + 10, ((x / 25 + y / 20) % 2) ? 200 : 40);
}

// A still picture at the screen's top-left corner with a ticker beside it that changes
// every 50 ms, so the presenter always has a next packet to send.
class PatternWindow {
 public:
  PatternWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ConferencePattern";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(WS_EX_TOPMOST, "ConferencePattern", "", WS_POPUP | WS_VISIBLE, 0, 0,
                            kPatternWidth + kTickerWidth, kPatternHeight, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    SetTimer(hwnd_, 1, 50, nullptr);
    UpdateWindow(hwnd_);
  }
  ~PatternWindow() { DestroyWindow(hwnd_); }

 private:
  static LRESULT CALLBACK Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    static int tick = 0;
    if (m == WM_TIMER) {
      ++tick;
      RECT ticker = {kPatternWidth, 0, kPatternWidth + kTickerWidth, kPatternHeight};
      InvalidateRect(w, &ticker, FALSE);
      return 0;
    }
    if (m != WM_PAINT) return DefWindowProcA(w, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    for (int y = 0; y < kPatternHeight; y += 20)
      for (int x = 0; x < kPatternWidth; x += 25) {
        HBRUSH brush = CreateSolidBrush(PatternColour(x, y));
        RECT block = {x, y, x + 25, y + 20};
        FillRect(dc, &block, brush);
        DeleteObject(brush);
      }
    HBRUSH brush = CreateSolidBrush(RGB(tick * 37 % 256, 255 - tick * 11 % 256, tick * 5 % 256));
    RECT ticker = {kPatternWidth, 0, kPatternWidth + kTickerWidth, kPatternHeight};
    FillRect(dc, &ticker, brush);
    DeleteObject(brush);
    EndPaint(w, &ps);
    return 0;
  }
  HWND hwnd_ = nullptr;
};

class Conference : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(winsock_.ok());
    SetCursorPos(1000, 740);  // keep the drawn cursor out of the compared corner
    port_ = FreeLoopbackPort();
  }

  std::unique_ptr<ClientProcess> StartPresenter(const std::string& extra) {
    auto p = std::make_unique<ClientProcess>(
        "presenter", "present --port " + std::to_string(port_) + " --rate 20 " + extra);
    EXPECT_TRUE(p->started());
    EXPECT_TRUE(PumpMessagesUntil(
        [&] { return p->Stdout().find("presenting on") != std::string::npos; }, 15000))
        << p->Stderr();
    return p;
  }

  std::string Attend(const std::string& id, const std::string& extra) {
    return "attend --port " + std::to_string(port_) + " --id " + id + " " + extra;
  }

  panecast_client::WinsockSession winsock_;
  unsigned short port_ = 0;
};

TEST_F(Conference, APresenterListensOnLoopbackUnlessToldWhereAndRefusesABadAddress) {
  ClientProcess bad("bad-listen", "present --port " + std::to_string(port_) +
                                      " --listen 300.0.0.1");
  ASSERT_TRUE(bad.WaitForExit(15000));
  EXPECT_EQ(bad.exit_code(), 2u);  // a usage mistake, reported before anything opens
  EXPECT_NE(bad.Stderr().find("--listen wants an IPv4 address"), std::string::npos) << bad.Stderr();
  EXPECT_NE(bad.Stderr().find("not '300.0.0.1'"), std::string::npos) << bad.Stderr();

  // Every 127.x.y.z address is this machine's loopback, so two of them tell an address
  // the presenter listens on from one it does not.
  struct Case {
    const char* listen;  // empty: the default
    bool reached_on_127_0_0_1, reached_on_127_0_0_2;
  };
  const Case cases[] = {{"", true, false}, {"0.0.0.0", true, true}, {"127.0.0.2", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listen);
    port_ = FreeLoopbackPort();
    const std::string listen = *c.listen ? c.listen : "127.0.0.1";
    auto presenter = StartPresenter(*c.listen ? "--listen " + listen : "");
    EXPECT_NE(presenter->Stdout().find("presenting on " + listen + ":" + std::to_string(port_)),
              std::string::npos) << presenter->Stdout();
    int joined = 0;
    for (const auto& [host, reached] : {std::make_pair("127.0.0.1", c.reached_on_127_0_0_1),
                                        std::make_pair("127.0.0.2", c.reached_on_127_0_0_2)}) {
      SCOPED_TRACE(host);
      std::string error;
      SocketOwner s = panecast_client::ConnectTo(host, port_, &error);
      EXPECT_EQ(s.valid(), reached) << error;
      if (!s.valid()) continue;
      const std::string line = "attendee " + std::to_string(++joined) + " joined";
      EXPECT_TRUE(PumpMessagesUntil(
          [&] { return presenter->Stdout().find(line) != std::string::npos; }, 10000))
          << presenter->Stdout();
    }
  }
}

// The frame_seq of an attendee's first packet when it was a key frame, else -1.
long FirstKeyFrameSeq(const std::string& attendee_stdout) {
  const std::string intro = "first packet: key frame ";
  const size_t at = attendee_stdout.find(intro);
  return at == std::string::npos ? -1 : std::strtol(attendee_stdout.c_str() + at + intro.size(), nullptr, 10);
}

size_t CountLines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The dump's pixel at (x, y) as a COLORREF; the file is a top-down 32-bit BMP.
struct Dump {
  int width = 0, height = 0;
  std::vector<uint8_t> bytes;
  bool Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    width = *reinterpret_cast<const int32_t*>(&bytes[18]);
    height = -*reinterpret_cast<const int32_t*>(&bytes[22]);
    return width > 0 && height > 0 && bytes.size() >= 54 + size_t(width) * height * 4;
  }
  COLORREF At(int x, int y) const {
    const uint8_t* p = &bytes[54 + (size_t(y) * width + x) * 4];
    return RGB(p[2], p[1], p[0]);
  }
};

void ExpectShowsPattern(const std::string& path) {
  Dump dump;
  ASSERT_TRUE(dump.Load(path)) << path;
  ASSERT_GE(dump.width, kPatternWidth);
  ASSERT_GE(dump.height, kPatternHeight);
  int wrong = 0;
  for (int y = 0; y < kPatternHeight; ++y)
    for (int x = 0; x < kPatternWidth; ++x)
      if (dump.At(x, y) != PatternColour(x, y) && wrong++ < 3)
        ADD_FAILURE() << path << " (" << x << "," << y << ") is " << std::hex << dump.At(x, y)
                      << ", the presenter shows " << PatternColour(x, y);
  EXPECT_EQ(wrong, 0) << path;
}

TEST_F(Conference, ALateAttendeeStartsFromAKeyFrameAndBothShowThePresentersPicture) {
  PatternWindow pattern;
  auto presenter = StartPresenter("--depth 24 --pieces");
  ClientProcess early("early",
                      Attend("early", "--frames 80 --dump early.bmp --window 400,300,320,240"));
  ASSERT_TRUE(PumpMessagesUntil(
      [&] { return early.Stdout().find("first packet") != std::string::npos; }, 15000));
  PumpMessages(1000);  // the early one is well into difference frames
  ClientProcess late("late", Attend("late", "--frames 10 --dump late.bmp --window 700,500,320,240"));

  ASSERT_TRUE(late.WaitForExit(30000));
  ASSERT_TRUE(early.WaitForExit(30000));
  EXPECT_EQ(early.exit_code(), 0u) << early.Stderr();
  EXPECT_EQ(late.exit_code(), 0u) << late.Stderr();
  EXPECT_EQ(FirstKeyFrameSeq(early.Stdout()), 0) << early.Stdout();
  // Joining after twenty frames or so, the late one still starts from a key frame.
  EXPECT_GT(FirstKeyFrameSeq(late.Stdout()), 10) << late.Stdout();
  const std::string log = presenter->Stdout();
  EXPECT_NE(log.find("attendee 1 joined"), std::string::npos) << log;
  EXPECT_NE(log.find("attendee 2 joined"), std::string::npos) << log;
  EXPECT_EQ(presenter->Stderr(), "");
  ExpectShowsPattern("early.bmp");
  ExpectShowsPattern("late.bmp");
}

// A window at the screen's top-left corner that records the clicks and characters it is
// given, as the program an attendee drives would take them.
class InputTarget {
 public:
  static constexpr int kWidth = 240, kHeight = 160;
  InputTarget() {
    clicks_.clear();
    typed_.clear();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ConferenceInputTarget";
    RegisterClassA(&wc);
    hwnd_ = CreateWindowExA(0, "ConferenceInputTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth,
                            kHeight, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(hwnd_);
  }
  ~InputTarget() { DestroyWindow(hwnd_); }
  const std::vector<POINT>& clicks() const { return clicks_; }
  const std::string& typed() const { return typed_; }

 private:
  static LRESULT CALLBACK Procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_LBUTTONDOWN) clicks_.push_back({short(LOWORD(lp)), short(HIWORD(lp))});
    if (m == WM_CHAR) typed_ += char(wp);
    return DefWindowProcA(w, m, wp, lp);
  }
  static std::vector<POINT> clicks_;
  static std::string typed_;
  HWND hwnd_ = nullptr;
};
std::vector<POINT> InputTarget::clicks_;
std::string InputTarget::typed_;

TEST_F(Conference, AnAttendeeInControlClicksAndTypesIntoThePresentersWindow) {
  InputTarget target;
  auto presenter = StartPresenter("--depth 32 --grant carol");
  // The display window shows the screen from its top-left corner, so a point of its
  // client area is the same point of the presenter's screen.
  ClientProcess attendee("carol", Attend("carol", "--window 400,300,320,240"), true);
  // The first packet brings the grant: until then the attendee sends no commands.
  ASSERT_TRUE(PumpMessagesUntil(
      [&] { return attendee.Stdout().find("first packet") != std::string::npos; }, 15000))
      << attendee.Stderr();

  ASSERT_TRUE(attendee.Say("click 50 60"));
  EXPECT_TRUE(PumpMessagesUntil([&] { return !target.clicks().empty(); }, 10000));
  ASSERT_EQ(target.clicks().size(), 1u);
  EXPECT_EQ(target.clicks()[0].x, 50);
  EXPECT_EQ(target.clicks()[0].y, 60);
  // The click made the target the presenter's foreground window, where keys go.
  ASSERT_TRUE(attendee.Say("type Hello7"));
  EXPECT_TRUE(PumpMessagesUntil([&] { return target.typed().size() >= 6; }, 10000));
  EXPECT_EQ(target.typed(), "hello7") << "keys without shift write small letters";

  ASSERT_TRUE(attendee.Say("quit"));
  ASSERT_TRUE(attendee.WaitForExit(15000));
  EXPECT_EQ(attendee.exit_code(), 0u) << attendee.Stderr();
  EXPECT_EQ(presenter->Stderr(), "");
}

std::vector<uint8_t> Frame(uint8_t type, uint32_t length, const std::vector<uint8_t>& payload) {
  // The head states `length`, whatever the payload really holds.
  std::vector<uint8_t> f(5 + payload.size());
  f[0] = type;
  for (int i = 0; i < 4; ++i) f[1 + i] = uint8_t(length >> (8 * i));
  std::copy(payload.begin(), payload.end(), f.begin() + 5);
  return f;
}

struct BadPeer {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* presenter_says;
};

// Waits for the presenter to close this connection, taking whatever it sends first.
bool ClosedByPeer(SOCKET s) {
  char sink[65536];
  return PumpMessagesUntil([&] {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    timeval none = {0, 0};
    if (select(0, &readable, nullptr, nullptr, &none) != 1) return false;
    return recv(s, sink, sizeof(sink), 0) <= 0;
  }, 10000);
}

TEST_F(Conference, AMalformedPeerIsDroppedAloneWhileTheOthersWatchOn) {
  PatternWindow pattern;
  auto presenter = StartPresenter("");
  // Away from the pattern: under Wine without a window manager, a window another process
  // raises is stacked above this process's topmost window on the screen, though not in the
  // window order, and the ticker it hid would stop the packets.
  ClientProcess good("good", Attend("good", "--frames 60 --window 400,300,320,240"));
  ASSERT_TRUE(PumpMessagesUntil(
      [&] { return good.Stdout().find("first packet") != std::string::npos; }, 15000));

  const std::vector<uint8_t> lying_command = {1, 0, 2, 1, 0, 1, 0, 0, 0, 9, 0, 'x'};
  const BadPeer peers[] = {
      {"unknown type", Frame(7, 3, {1, 2, 3}), "unknown frame type"},
      {"length near 4 GiB", Frame(2, 0xFFFFFFF0u, {}), "frame length out of bounds"},
      {"command lies about its id", Frame(2, 12, lying_command), "disagrees with its id length"},
      {"share packet sent back", Frame(1, 11, std::vector<uint8_t>(11, 0)), "a share packet"},
      // Refused at the head: the body is neither waited for nor read.
      {"full-size share packet announced", Frame(1, 16u << 20, {}),
       "malformed frame: a share packet from an attendee"},
      {"cut inside a frame", Frame(2, 20, {1, 0}), "connection ended inside a frame"},
  };
  int number = 1;
  for (const BadPeer& peer : peers) {
    SCOPED_TRACE(peer.name);
    ++number;
    std::string error;
    SocketOwner s = panecast_client::ConnectTo("127.0.0.1", port_, &error);
    ASSERT_TRUE(s.valid()) << error;
    ASSERT_TRUE(PumpMessagesUntil([&] {
      return presenter->Stdout().find("attendee " + std::to_string(number) + " joined") !=
             std::string::npos;
    }, 10000));
    send(s.get(), reinterpret_cast<const char*>(peer.bytes.data()), int(peer.bytes.size()), 0);
    if (std::string(peer.name) == "cut inside a frame") shutdown(s.get(), SD_SEND);
    EXPECT_TRUE(ClosedByPeer(s.get()));
    const std::string line = "attendee " + std::to_string(number) + " dropped: ";
    EXPECT_TRUE(PumpMessagesUntil(
        [&] { return presenter->Stderr().find(line) != std::string::npos; }, 5000));
    const std::string log = presenter->Stderr();
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.substr(at, log.find('\n', at) - at).find(peer.presenter_says), std::string::npos)
        << log;
  }
  ASSERT_TRUE(good.WaitForExit(30000)) << good.Stdout() << good.Stderr() << presenter->Stderr();
  EXPECT_EQ(good.exit_code(), 0u) << good.Stderr();
  EXPECT_EQ(presenter->Stderr().find("attendee 1 "), std::string::npos) << presenter->Stderr();
  EXPECT_EQ(CountLines(presenter->Stderr()), std::size(peers)) << presenter->Stderr();
}

struct BadPresenter {
  const char* name;
  bool listen;
  std::vector<uint8_t> bytes;  // sent before the connection is closed
  DWORD exit_code;
  const char* attendee_says;
};

TEST_F(Conference, AnAttendeeEndsWithOneClearLineWhenThePresenterMisbehaves) {
  const std::vector<uint8_t> command = {1, 0, 2, 1, 0, 1, 0, 0, 0, 0, 0};
  const BadPresenter cases[] = {
      {"nobody listening", false, {}, 3, "cannot connect to 127.0.0.1:PORT: connection refused"},
      {"unknown type", true, Frame(7, 3, {1, 2, 3}), 5, "malformed frame: unknown frame type"},
      {"oversized packet", true, Frame(1, 0x7FFFFFFF, {}), 5, "frame length out of bounds"},
      {"a command instead of packets", true, Frame(2, 11, command), 5, "a command from the presenter"},
      {"a relay token's head alone", true, Frame(5, 256, {}), 5,
       "malformed frame: a relay token from the presenter"},
      {"cut inside a frame", true, Frame(1, 100, std::vector<uint8_t>(20, 0)), 4,
       "presenter dropped: connection ended inside a frame"},
      {"ended before any frame", true, {}, 4, "presenter ended the share after 0 of 5 frames"},
  };
  for (const BadPresenter& c : cases) {
    SCOPED_TRACE(c.name);
    port_ = FreeLoopbackPort();
    std::string error;
    SocketOwner listener;
    if (c.listen) {
      listener = panecast_client::ListenOn(INADDR_LOOPBACK, port_, &error);
      ASSERT_TRUE(listener.valid()) << error;
    }
    ClientProcess attendee("misled", Attend("misled", "--frames 5"));
    if (c.listen) {
      SocketOwner peer;
      ASSERT_TRUE(PumpMessagesUntil([&] {
        peer = SocketOwner(accept(listener.get(), nullptr, nullptr));
        return peer.valid();
      }, 15000));
      u_long blocking = 0;
      ioctlsocket(peer.get(), FIONBIO, &blocking);
      send(peer.get(), reinterpret_cast<const char*>(c.bytes.data()), int(c.bytes.size()), 0);
      shutdown(peer.get(), SD_SEND);
      ASSERT_TRUE(attendee.WaitForExit(15000));
    } else {
      ASSERT_TRUE(attendee.WaitForExit(15000));
    }
    EXPECT_EQ(attendee.exit_code(), c.exit_code);
    std::string expected = c.attendee_says;
    const size_t port_at = expected.find("PORT");
    if (port_at != std::string::npos) expected.replace(port_at, 4, std::to_string(port_));
    const std::string err = attendee.Stderr();
    EXPECT_EQ(CountLines(err), 1u) << err;
    EXPECT_NE(err.find(expected), std::string::npos) << err;
  }
}

}  // namespace
