// Remote control across two processes, each driving panecast.dll as its client would: the
// presenter here, with the window the attendee drives, and the attendee in
// controller_peer.exe. The test carries the packets to the attendee and the commands its
// window builds back to DispatchRCCommand, as the clients' connection would.
//
// Both processes share one screen, and while control is granted the presenter's hooks
// swallow all local input, the attendee's included. So the user's hand on the attendee's
// window is played by posting it the messages a click or a key brings, which is all the
// library sees of them there.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controller_peer_protocol.h"
#include "input_marker.h"
#include "panecast_binding.h"
#include "peer_process.h"
#include "presenter/presenter.h"
#include "presenter_side.h"
#include "remote/rc_command.h"
#include "screen_probe.h"

namespace {

using namespace panecast_test;

const std::string kController = "ctl";
constexpr DWORD kReplyTimeoutMs = 15000;
// The attendee's window: smaller than the shared screen, so it shows the screen from its
// top-left corner and a point in it is the same point of the presenter's screen.
constexpr RECT kAttendeeWindow = {600, 420, 920, 660};

struct AttendeeStatus {
  bool result = false;
  int state = 0;
  std::string controller;
};

// The messages a target saw, for a failure's message.
std::string SeenList(const TargetWindow& target) {
  std::string list;
  for (const Seen& s : target.seen) {
    char one[48];
    std::snprintf(one, sizeof one, " %04x(%x,%lx)", s.message, unsigned(s.wparam),
                  static_cast<unsigned long>(s.lparam));
    list += one;
  }
  return list.empty() ? " nothing" : list;
}

class TwoProcessControl : public PresenterSide {
 protected:
  TwoProcessControl() : PresenterSide(kController) {}
  void SetUp() override {
    PresenterSide::SetUp();
    if (HasFatalFailure()) return;
    const RECT& w = kAttendeeWindow;
    peer = std::make_unique<PeerProcess>(
        "controller_peer.exe", kController + " " + std::to_string(w.left) + " " +
                                   std::to_string(w.top) + " " + std::to_string(w.right - w.left) +
                                   " " + std::to_string(w.bottom - w.top));
    ASSERT_TRUE(peer->started());
    PeerMessage ready = Await(controller_peer::kReady);
    ASSERT_EQ(ready.payload.size(), 4u);
    uint32_t handle;
    std::memcpy(&handle, ready.payload.data(), sizeof(handle));
    attendee_window = reinterpret_cast<HWND>(uintptr_t(handle));
    ASSERT_TRUE(IsWindow(attendee_window));
    // The key frame: the attendee's picture, and the presenter's scale for replayed positions.
    ASSERT_TRUE(Share());
  }
  void TearDown() override {
    peer.reset();
    PresenterSide::TearDown();
  }

  // The next message of `kind` from the attendee; commands arriving meanwhile are kept in
  // `commands`. A message of kind 0 when none came in time.
  PeerMessage Await(uint8_t kind) {
    PeerMessage m;
    while (peer->pipe().Receive(&m, kReplyTimeoutMs)) {
      if (m.kind == kind) return m;
      if (m.kind != controller_peer::kCommand) break;
      commands.push_back(m.payload);
    }
    ADD_FAILURE() << "no message of kind " << int(kind) << " from the attendee: "
                  << peer->pipe().failure();
    return PeerMessage();
  }
  static AttendeeStatus ReadStatus(const PeerMessage& m) {
    AttendeeStatus s;
    if (m.payload.size() < 6) return s;
    s.result = m.payload[0] != 0;
    s.state = m.payload[1];
    s.controller.assign(m.payload.begin() + 6, m.payload.end());
    return s;
  }
  AttendeeStatus AskStatus() {
    peer->pipe().Send(controller_peer::kAskStatus, nullptr, 0);
    return ReadStatus(Await(controller_peer::kStatus));
  }

  // One capture, as the presenter's client makes it, handed to the attendee whole. False
  // when no packet came; `packet_state` is the state its remote-control section carries
  // (0: none) and `attendee` what the attendee's GetRemoteControlStatus says afterwards.
  bool Share() {
    uint8_t* packet = nullptr;
    uint32_t length = 0;
    if (!CapturePacket(&packet, &length) || !packet) return false;
    uint8_t state = 0;
    EXPECT_TRUE(ReadRemoteState(packet, length, &state));
    packet_state = state;
    EXPECT_TRUE(peer->pipe().Send(controller_peer::kPacket, packet, length));
    attendee = ReadStatus(Await(controller_peer::kStatus));
    return true;
  }

  // After a grant: the next packet carries `state`, and the attendee reports it with
  // this test's controller id.
  void ShareExpectingGranted(uint8_t state) {
    ASSERT_TRUE(Share());
    EXPECT_EQ(packet_state, state);
    EXPECT_TRUE(attendee.result);
    EXPECT_EQ(attendee.state, state);
    EXPECT_EQ(attendee.controller, kController);
  }

  // What the user's hand brings the attendee's window, at client point (x, y).
  void Click(int x, int y) {
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageA(attendee_window, WM_MOUSEMOVE, 0, at);
    PostMessageA(attendee_window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(attendee_window, WM_LBUTTONUP, 0, at);
  }
  void TypeKey(BYTE key) {
    PostMessageA(attendee_window, WM_KEYDOWN, key, 1);
    PostMessageA(attendee_window, WM_KEYUP, key, 0xC0000001);
  }

  // Waits for `count` commands from the attendee and hands each to the presenter, as the
  // presenter's client does when they arrive, then waits until whatever they injected has
  // been handled. False when fewer came.
  bool Dispatch(size_t count) {
    while (commands.size() < count) {
      PeerMessage m;
      if (!peer->pipe().Receive(&m, kReplyTimeoutMs) || m.kind != controller_peer::kCommand)
        return false;
      commands.push_back(m.payload);
    }
    for (const std::vector<uint8_t>& c : commands) {
      dll.DispatchRCCommand(c.data(), uint32_t(c.size()));
      if (!AwaitInputMarker()) return false;
    }
    return true;
  }

  std::unique_ptr<PeerProcess> peer;
  HWND attendee_window = nullptr;
  std::vector<std::vector<uint8_t>> commands;
  int packet_state = 0;
  AttendeeStatus attendee;
};

// Control granted, used from the attendee's window on a window here, and ended by the
// user at the presenter's machine: the next packet says so, and the attendee learns it.
TEST_F(TwoProcessControl, AttendeeDrivesAWindowHereUntilTheLocalUserEndsControl) {
  // Ended once by a key, once by a button. One target serves both rounds: closing it would
  // hand the foreground to the attendee's window in the other process, which takes it
  // back from the next target whenever that process next reads its messages.
  TargetWindow target(100, 120, 300, 200);
  for (const LocalEnd& end : {kLocalEnds[0], kLocalEnds[1]}) {
    SCOPED_TRACE(end.what);
    target.seen.clear();
    commands.clear();
    ASSERT_NO_FATAL_FAILURE(GrantControl());
    ASSERT_NO_FATAL_FAILURE(ShareExpectingGranted(panecast::RC_CONTROL));

    // The attendee shows the target where its user clicks: client (200, 170) is the
    // presenter's screen point (200, 170), client point (100, 50) of the target.
    POINT shown = {200, 170};
    ClientToScreen(attendee_window, &shown);
    EXPECT_EQ(ScreenPixel(shown.x, shown.y), RGB(255, 255, 255));
    Click(200, 170);
    TypeKey('Q');
    ASSERT_TRUE(Dispatch(5)) << commands.size() << " commands came";
    // Replayed input reaches the target through the system's queue and the presenter's
    // hooks, which run here: give it time, not a fixed pause.
    if (!PumpMessagesUntil(
            [&] { return target.Count(WM_LBUTTONUP) > 0 && target.SawKey(WM_KEYUP, 'Q'); },
            5000)) {
      POINT at = CursorPosition();
      char cls[64] = "";
      GetClassNameA(WindowFromPoint(at), cls, sizeof cls);
      ADD_FAILURE() << "cursor " << at.x << "," << at.y << " over " << cls << "; target "
                    << target.hwnd() << " foreground " << GetForegroundWindow() << " focus "
                    << GetFocus() << "; the target saw" << SeenList(target);
    }
    const uint16_t sent[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_KEYUP};
    for (size_t i = 0; i < commands.size(); ++i) {
      panecast::RcCommand c;
      ASSERT_TRUE(panecast::ParseRcCommand(commands[i].data(), commands[i].size(), &c)) << i;
      EXPECT_EQ(c.message, sent[i]) << i;
      EXPECT_TRUE(c.IdEquals(reinterpret_cast<const uint8_t*>(kController.data()),
                             kController.size()));
      if (c.kind == panecast::kRcMouseCommand) {
        EXPECT_EQ(c.x, 200) << i;
        EXPECT_EQ(c.y, 170) << i;
      } else {
        EXPECT_EQ(c.virtual_key, 'Q') << i;
      }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectOneClickAt(target, 100, 50));
    EXPECT_TRUE(target.SawKey(WM_KEYDOWN, 'Q'));
    EXPECT_TRUE(target.SawKey(WM_KEYUP, 'Q'));
    EXPECT_EQ(shared[4], 1u) << "replayed input does not end control";

    EndControlLocally(end, target);

    ASSERT_TRUE(Share());
    EXPECT_EQ(packet_state, panecast::RC_ENDED) << "the next packet tells the attendee";
    EXPECT_EQ(shared[4], 0u);
    EXPECT_TRUE(attendee.result);
    EXPECT_EQ(attendee.state, panecast::RC_ENDED);

    // The attendee's window builds no more commands.
    commands.clear();
    Click(200, 170);
    TypeKey('Q');
    AttendeeStatus after = AskStatus();
    EXPECT_EQ(after.state, panecast::RC_ENDED);
    EXPECT_TRUE(commands.empty()) << commands.size() << " commands after the end";
  }
}

// Pointer mode: the attendee's mouse, and only its mouse, moves and flashes the red dot on
// the presenter's screen; nothing is injected there, and the attendee sees the dot in the
// picture it is sent.
TEST_F(TwoProcessControl, AttendeesMouseMovesThePointerDotAndInjectsNothing) {
  TargetWindow target(100, 120, 300, 200);
  ASSERT_TRUE(Grant(panecast::RC_POINTER));
  EXPECT_EQ(shared[4], 0u);
  EXPECT_TRUE(NoHooks());
  ASSERT_NO_FATAL_FAILURE(ShareExpectingGranted(panecast::RC_POINTER));

  Click(200, 170);
  TypeKey('Q');
  // The status answer comes after whatever the window built for the click and the key.
  EXPECT_EQ(AskStatus().state, panecast::RC_POINTER);
  const uint16_t sent[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
  ASSERT_EQ(commands.size(), std::size(sent)) << "mouse commands only: keys are not sent";
  for (size_t i = 0; i < commands.size(); ++i) {
    panecast::RcCommand c;
    ASSERT_TRUE(panecast::ParseRcCommand(commands[i].data(), commands[i].size(), &c)) << i;
    EXPECT_EQ(c.message, sent[i]) << i;
    EXPECT_EQ(c.x, 200) << i;
    EXPECT_EQ(c.y, 170) << i;
  }
  ASSERT_TRUE(Dispatch(commands.size()));
  const HWND dot = FindWindowW(L"IndicatorWnd", nullptr);
  ASSERT_NE(dot, nullptr);
  ExpectRect(WindowRect(dot), 191, 161, 209, 179);
  // Red again once the click's flash is over.
  EXPECT_TRUE(PumpMessagesUntil([] { return ScreenPixel(200, 170) == RGB(255, 0, 0); }, 5000));
  EXPECT_TRUE(target.seen.empty()) << target.seen.size() << " messages reached the target";
  const POINT cursor = CursorPosition();
  EXPECT_EQ(cursor.x, 5);
  EXPECT_EQ(cursor.y, 5);

  // Change detection samples a few rows per capture, so the small dot reaches the attendee
  // within one turn of the row table.
  POINT shown = {200, 170};
  ClientToScreen(attendee_window, &shown);
  for (int capture = 0; capture < 64 && ScreenPixel(shown.x, shown.y) != RGB(255, 0, 0);
       ++capture) {
    ASSERT_TRUE(Share());
  }
  EXPECT_EQ(ScreenPixel(shown.x, shown.y), RGB(255, 0, 0)) << "the attendee shows the dot";
}

}  // namespace
