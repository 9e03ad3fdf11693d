// Remote control on the presenter, through panecast.dll as a client drives it: the input
// hooks and their shared words, commands replayed as real input, local input swallowed,
// the local end of control, and the pointer dot.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input_marker.h"
#include "panecast_binding.h"
#include "presenter/presenter.h"
#include "presenter_side.h"
#include "remote/rc_command.h"
#include "screen_probe.h"
#include "test_window.h"

namespace {

using panecast::INJECTED_INPUT_MARK;
using panecast::RcCommand;
using namespace panecast_test;

const uint8_t kController[] = {'a', 't', '-', '1'};

// Everything that reaches the system's input queue, as a low-level hook installed after
// the library's sees it (the newest hook runs first).
//
// Where a replayed move put the cursor is read from the event, not from GetCursorPos:
// while a low-level mouse hook is installed, Wine moves only its own idea of the cursor,
// not the X pointer, and from 100 ms after the change GetCursorPos reads the X pointer
// again (see replayed_move_test.cpp).
struct InputObserver {
  struct Event {
    WPARAM message;
    DWORD data;  // mouse: mouseData; keyboard: vkCode | scanCode << 16
    ULONG_PTR extra;
    POINT at;    // mouse: where the event puts the cursor
  };
  static std::vector<Event>& Events() {
    static std::vector<Event> events;
    return events;
  }
  static LRESULT CALLBACK Mouse(int code, WPARAM w, LPARAM l) {
    auto* e = reinterpret_cast<const MSLLHOOKSTRUCT*>(l);
    if (code == HC_ACTION) Events().push_back({w, e->mouseData, e->dwExtraInfo, e->pt});
    return CallNextHookEx(nullptr, code, w, l);
  }
  static LRESULT CALLBACK Keyboard(int code, WPARAM w, LPARAM l) {
    auto* e = reinterpret_cast<const KBDLLHOOKSTRUCT*>(l);
    if (code == HC_ACTION)
      Events().push_back({w, e->vkCode | (e->scanCode << 16), e->dwExtraInfo, POINT{}});
    return CallNextHookEx(nullptr, code, w, l);
  }
  InputObserver() {
    Events().clear();
    mouse = SetWindowsHookExW(WH_MOUSE_LL, Mouse, GetModuleHandleW(nullptr), 0);
    keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, Keyboard, GetModuleHandleW(nullptr), 0);
  }
  ~InputObserver() {
    UnhookWindowsHookEx(mouse);
    UnhookWindowsHookEx(keyboard);
  }
  HHOOK mouse, keyboard;
};

class RemoteControlTest : public PresenterSide {
 protected:
  RemoteControlTest()
      : PresenterSide(
            std::string(reinterpret_cast<const char*>(kController), sizeof(kController))) {}
  void SetUp() override {
    PresenterSide::SetUp();
    if (HasFatalFailure()) return;
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    // The first capture measures the screen, which gives the presenter the scale for
    // replayed mouse positions.
    Capture();
  }

  // One capture. Returns the state that the packet's remote-control section carries, or 0
  // when the packet has no such section.
  uint8_t Capture() {
    uint8_t* packet = nullptr;
    uint32_t length = 0;
    if (!CapturePacket(&packet, &length)) {
      ADD_FAILURE() << "no capture in ten attempts";
      return 0;
    }
    if (!packet) return 0;
    uint8_t state = 0;
    EXPECT_TRUE(ReadRemoteState(packet, length, &state)) << "a packet that does not parse";
    return state;
  }
  // Hands a command to the library as the presenter's client does.
  void Dispatch(RcCommand c, const uint8_t* id = kController,
                uint16_t id_length = sizeof(kController)) {
    c.id = id;
    c.id_length = id_length;
    uint8_t bytes[panecast::kRcMaxCommandSize];
    size_t length = panecast::BuildRcCommand(c, bytes, sizeof(bytes));
    ASSERT_GT(length, 0u);
    dll.DispatchRCCommand(bytes, uint32_t(length));
  }
  // Dispatches a command and waits until whatever it injected has been handled.
  void Send(RcCommand c, const uint8_t* id = kController,
            uint16_t id_length = sizeof(kController)) {
    ASSERT_NO_FATAL_FAILURE(Dispatch(c, id, id_length));
    ASSERT_TRUE(AwaitInputMarker()) << std::hex << c.message;
  }
  static RcCommand Mouse(uint16_t message, uint16_t x, uint16_t y, int16_t wheel = 0) {
    RcCommand c;
    c.kind = panecast::kRcMouseCommand;
    c.message = message;
    c.x = x;
    c.y = y;
    c.data = uint16_t(wheel);
    return c;
  }
  static RcCommand Key(uint16_t message, uint8_t vk) {
    RcCommand c;
    c.kind = panecast::kRcKeyCommand;
    c.message = message;
    c.virtual_key = vk;
    return c;
  }
  int width = 0, height = 0;
};

TEST_F(RemoteControlTest, GrantingControlTwiceInstallsTheHooksOnce) {
  ASSERT_NO_FATAL_FAILURE(GrantControl());
  const uint32_t first[4] = {shared[0], shared[1], shared[2], shared[3]};
  ASSERT_TRUE(Grant(1));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shared[i], first[i]) << "hook " << i << " reinstalled";

  // Every other state removes them together.
  struct Case {
    uint32_t status;
    uint8_t state;
  };
  const Case cases[] = {{2, panecast::RC_ENDED}, {3, panecast::RC_IDLE}, {4, panecast::RC_POINTER}};
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(GrantControl());
    EXPECT_EQ(Capture(), panecast::RC_CONTROL);
    ASSERT_TRUE(Grant(c.status));
    EXPECT_TRUE(NoHooks()) << c.status;
    EXPECT_EQ(shared[4], 0u) << c.status;
    EXPECT_EQ(Capture(), c.state) << "the next packet carries the state";
  }
}

TEST_F(RemoteControlTest, ControllerMovesTheCursorToTheScaledPositionAndClicks) {
  TargetWindow target(200, 150, 300, 200);
  ASSERT_TRUE(Grant(1));
  InputObserver observer;
  Send(Mouse(WM_MOUSEMOVE, 300, 200));
  ASSERT_EQ(InputObserver::Events().size(), 1u);
  EXPECT_EQ(InputObserver::Events()[0].at.x, 300);
  EXPECT_EQ(InputObserver::Events()[0].at.y, 200);
  Send(Mouse(WM_LBUTTONDOWN, 300, 200));
  Send(Mouse(WM_LBUTTONUP, 300, 200));
  ASSERT_NO_FATAL_FAILURE(ExpectOneClickAt(target, 100, 50));
  EXPECT_EQ(shared[4], 1u) << "an injected button-up does not end control";
  for (const InputObserver::Event& e : InputObserver::Events())
    EXPECT_EQ(e.extra, INJECTED_INPUT_MARK) << "every replayed event carries the mark";
  EXPECT_EQ(InputObserver::Events().size(), 3u);
}

// Each mouse message replays as its system event: double clicks as button-downs, the
// wheel with its signed delta, moves with data 0.
TEST_F(RemoteControlTest, EachMouseCommandReplaysAsItsEvent) {
  TargetWindow target(200, 150, 300, 200);
  ASSERT_TRUE(Grant(1));
  Send(Mouse(WM_MOUSEMOVE, 250, 250));
  struct Case {
    uint16_t command;
    int16_t wheel;
    WPARAM event;
    DWORD data;
  };
  const Case cases[] = {
      {WM_MOUSEMOVE, 0, WM_MOUSEMOVE, 0},
      {WM_LBUTTONDBLCLK, 0, WM_LBUTTONDOWN, 0},   {WM_LBUTTONUP, 0, WM_LBUTTONUP, 0},
      {WM_RBUTTONDBLCLK, 0, WM_RBUTTONDOWN, 0},   {WM_RBUTTONUP, 0, WM_RBUTTONUP, 0},
      {WM_MBUTTONDBLCLK, 0, WM_MBUTTONDOWN, 0},   {WM_MBUTTONUP, 0, WM_MBUTTONUP, 0},
      {WM_MOUSEWHEEL, -120, WM_MOUSEWHEEL, DWORD(uint16_t(-120)) << 16},
      {WM_MOUSEWHEEL, 240, WM_MOUSEWHEEL, DWORD(240) << 16},
  };
  for (const Case& c : cases) {
    InputObserver observer;
    Send(Mouse(c.command, 250, 250, c.wheel));
    const auto& events = InputObserver::Events();
    ASSERT_EQ(events.size(), 1u) << std::hex << c.command;
    EXPECT_EQ(events[0].message, c.event) << std::hex << c.command;
    EXPECT_EQ(events[0].data, c.data) << std::hex << c.command;
    EXPECT_EQ(events[0].extra, INJECTED_INPUT_MARK);
  }
  bool negative_wheel = false;
  for (const Seen& s : target.seen)
    negative_wheel |= s.message == WM_MOUSEWHEEL && GET_WHEEL_DELTA_WPARAM(s.wparam) == -120;
  EXPECT_TRUE(negative_wheel) << "the window gets the negative delta";
  EXPECT_EQ(shared[4], 1u);
}

TEST_F(RemoteControlTest, KeyCommandsReplayWithTheKeyAsScanCode) {
  TargetWindow target(200, 150, 300, 200);
  ASSERT_TRUE(Grant(1));
  InputObserver observer;
  Send(Key(WM_KEYDOWN, 'Q'));
  Send(Key(WM_KEYUP, 'Q'));
  const auto& events = InputObserver::Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].message, WPARAM(WM_KEYDOWN));
  EXPECT_EQ(events[1].message, WPARAM(WM_KEYUP));
  for (const auto& e : events) {
    EXPECT_EQ(e.data, DWORD('Q' | ('Q' << 16)));
    EXPECT_EQ(e.extra, INJECTED_INPUT_MARK);
  }
  EXPECT_TRUE(target.SawKey(WM_KEYDOWN, 'Q'));
  EXPECT_TRUE(target.SawKey(WM_KEYUP, 'Q'));
}

// Nothing is injected for commands that are not the controller's, not whole, or not
// allowed in the presenter's state.
TEST_F(RemoteControlTest, CommandsOutsideControlAreIgnored) {
  ASSERT_TRUE(Grant(1));
  InputObserver observer;
  const uint8_t foreign[] = {'a', 't', '-', '2'};
  const uint8_t longer[] = {'a', 't', '-', '1', '0'};
  Send(Mouse(WM_MOUSEMOVE, 400, 400), foreign, sizeof(foreign));
  Send(Mouse(WM_MOUSEMOVE, 400, 400), longer, sizeof(longer));
  Send(Mouse(WM_MOUSEMOVE, 400, 400), kController, 3);
  Send(Mouse(WM_MOUSEMOVE, 400, 400), nullptr, 0);
  Send(Key(WM_KEYDOWN, 'Z'), foreign, sizeof(foreign));

  // A command cut short is refused before it is read.
  uint8_t bytes[64];
  RcCommand move = Mouse(WM_MOUSEMOVE, 400, 400);
  move.id = kController;
  move.id_length = sizeof(kController);
  size_t length = panecast::BuildRcCommand(move, bytes, sizeof(bytes));
  dll.DispatchRCCommand(bytes, uint32_t(length - 1));
  dll.DispatchRCCommand(bytes, 5);
  dll.DispatchRCCommand(nullptr, uint32_t(length));
  ASSERT_TRUE(AwaitInputMarker());
  EXPECT_TRUE(InputObserver::Events().empty()) << InputObserver::Events().size();

  for (uint32_t status : {2u, 3u}) {
    ASSERT_TRUE(Grant(status));
    Send(Mouse(WM_MOUSEMOVE, 400, 400));
    Send(Key(WM_KEYDOWN, 'Z'));
    EXPECT_TRUE(InputObserver::Events().empty()) << "state " << status;
  }
  POINT p = CursorPosition();
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);
}

// A client may hand over its whole receive buffer with the command at its start: the
// command replays, and the bytes after it are no part of it.
TEST_F(RemoteControlTest, CommandAtTheStartOfAReceiveBufferReplays) {
  TargetWindow target(200, 150, 300, 200);
  ASSERT_TRUE(Grant(1));
  InputObserver observer;
  std::vector<uint8_t> buffer(4096);
  const auto dispatch = [&](RcCommand c) {
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    c.id = kController;
    c.id_length = sizeof(kController);
    ASSERT_GT(panecast::BuildRcCommand(c, buffer.data(), buffer.size()), 0u);
    dll.DispatchRCCommand(buffer.data(), uint32_t(buffer.size()));
    ASSERT_TRUE(AwaitInputMarker());
  };
  dispatch(Mouse(WM_MOUSEMOVE, 300, 200));
  dispatch(Key(WM_KEYDOWN, 'Q'));
  dispatch(Key(WM_KEYUP, 'Q'));
  const auto& events = InputObserver::Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].message, WPARAM(WM_MOUSEMOVE));
  EXPECT_EQ(events[0].at.x, 300);
  EXPECT_EQ(events[0].at.y, 200);
  EXPECT_EQ(events[1].message, WPARAM(WM_KEYDOWN));
  EXPECT_EQ(events[2].message, WPARAM(WM_KEYUP));
  EXPECT_TRUE(target.SawKey(WM_KEYDOWN, 'Q'));
}

TEST_F(RemoteControlTest, LocalInputIsSwallowedWhileMarkedInputPasses) {
  TargetWindow target(200, 150, 300, 200);
  SetCursorPos(300, 200);
  PumpMessages(50);
  ASSERT_TRUE(Grant(1));

  keybd_event('B', 0, 0, 0);
  keybd_event('B', 0, KEYEVENTF_KEYUP, 0);
  keybd_event('C', 0, 0, INJECTED_INPUT_MARK);
  keybd_event('C', 0, KEYEVENTF_KEYUP, INJECTED_INPUT_MARK);
  mouse_event(MOUSEEVENTF_MOVE, 5, 4, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_WHEEL, 0, 0, DWORD(-120), 0);
  ASSERT_TRUE(AwaitInputMarker());
  EXPECT_FALSE(target.SawKey(WM_KEYDOWN, 'B'));
  EXPECT_FALSE(target.SawKey(WM_KEYUP, 'B'));
  EXPECT_TRUE(target.SawKey(WM_KEYDOWN, 'C'));
  EXPECT_TRUE(target.SawKey(WM_KEYUP, 'C'));
  EXPECT_EQ(target.Count(WM_LBUTTONDOWN), 0);
  EXPECT_EQ(target.Count(WM_MOUSEWHEEL), 0);
  POINT p = CursorPosition();
  EXPECT_EQ(p.x, 300) << "a local move is swallowed";
  EXPECT_EQ(p.y, 200);
  EXPECT_EQ(shared[4], 1u) << "only a button release or Esc ends control";

  // Small enough that pointer acceleration (which doubles steps over 6 mickeys) stays out.
  // It is seen where it lands, by the target under it (at 200, 150).
  mouse_event(MOUSEEVENTF_MOVE, 5, 4, 0, INJECTED_INPUT_MARK);
  ASSERT_TRUE(AwaitInputMarker());
  ASSERT_GT(target.Count(WM_MOUSEMOVE), 0) << "a marked move passes";
  const LPARAM last_move = [&] {
    LPARAM l = 0;
    for (const Seen& s : target.seen)
      if (s.message == WM_MOUSEMOVE) l = s.lparam;
    return l;
  }();
  EXPECT_EQ(LOWORD(last_move), 105);
  EXPECT_EQ(HIWORD(last_move), 54);
}

// Releasing Esc or any mouse button at the presenter's machine ends control: the hooks
// are removed, the release is swallowed, and the next capture reports RC_ENDED.
TEST_F(RemoteControlTest, LocalReleaseEndsControl) {
  for (const LocalEnd& end : kLocalEnds) {
    SCOPED_TRACE(end.what);
    TargetWindow target(200, 150, 300, 200);
    SetCursorPos(300, 200);
    PumpMessages(50);
    ASSERT_NO_FATAL_FAILURE(GrantControl());
    EXPECT_EQ(Capture(), panecast::RC_CONTROL);
    EndControlLocally(end, target);
    EXPECT_EQ(target.Count(end.released), 0) << "no release reached the target at all";

    EXPECT_EQ(Capture(), panecast::RC_ENDED) << "the next packet tells the attendees";
    EXPECT_EQ(shared[4], 0u);

    // Once ended, local input flows again.
    keybd_event('D', 0, 0, 0);
    keybd_event('D', 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(AwaitInputMarker());
    EXPECT_TRUE(target.SawKey(WM_KEYDOWN, 'D'));
  }
}

// The 95/98/Me family has no low-level hooks: there the thread mouse hook pins the local
// cursor where replayed moves put it. Word 7 is shared, so the test raises it for every
// process. Under Wine the low-level mouse hook still runs first and swallows local
// events, so the thread hook only meets replayed ones here.
TEST_F(RemoteControlTest, On9xFamilyReplayedMovesSetThePinnedCursorPosition) {
  struct Win9xFamily {
    volatile uint32_t* shared;
    explicit Win9xFamily(volatile uint32_t* s) : shared(s) { shared[7] = 1; }
    ~Win9xFamily() {
      shared[7] = 0;
      shared[5] = shared[6] = 0;
      ClipCursor(nullptr);
    }
  } win9x(shared);
  TargetWindow target(200, 150, 300, 200);
  SetCursorPos(250, 180);
  RECT pin = {250, 180, 251, 181};
  ClipCursor(&pin);
  PumpMessages(50);

  ASSERT_TRUE(Grant(1));
  EXPECT_EQ(shared[5], 250u) << "granting saves where the cursor is";
  EXPECT_EQ(shared[6], 180u);
  RECT clip;
  GetClipCursor(&clip);
  ExpectRect(clip, 0, 0, width, height);

  // The thread hook meets the move as this thread takes it from its queue, so the queue is
  // read at once: under Wine, sending the input marker first lets the X pointer's own
  // motion reach the queue, and the hook then never meets the replayed move.
  Dispatch(Mouse(WM_MOUSEMOVE, 320, 240));
  DispatchPending();
  EXPECT_TRUE(PumpMessagesUntil([&] { return shared[5] == 320u; }, 5000))
      << "the mouse hook follows replayed moves";
  EXPECT_EQ(shared[6], 240u);
}

TEST_F(RemoteControlTest, PointerModeMovesAndFlashesTheDotWithoutInjecting) {
  TestWindow white(100, 100, 300, 300, RGB(255, 255, 255));
  ASSERT_TRUE(Grant(4));
  EXPECT_EQ(shared[4], 0u);
  EXPECT_TRUE(NoHooks());
  PumpMessages(60);
  HWND dot = FindWindowW(L"IndicatorWnd", nullptr);
  ASSERT_NE(dot, nullptr);
  EXPECT_TRUE(IsWindowVisible(dot));
  EXPECT_TRUE(GetWindowLongW(dot, GWL_EXSTYLE) & WS_EX_TOPMOST);
  wchar_t owner_class[64] = {};
  GetClassNameW(GetWindow(dot, GW_OWNER), owner_class, 64);
  EXPECT_STREQ(owner_class, L"IndicatorWndHidenParent");
  EXPECT_FALSE(IsWindowVisible(GetWindow(dot, GW_OWNER)));
  ExpectRect(WindowRect(dot), width - 109, 71, width - 91, 89);
  // The dot drags like a caption. The drag itself is not played here: under Wine without
  // a window manager the move loop waits for the X pointer's own button release, which
  // injected input never produces.
  EXPECT_EQ(SendMessageW(dot, WM_NCHITTEST, 0, MAKELPARAM(width - 100, 80)), HTCAPTION);

  InputObserver observer;
  Send(Mouse(WM_MOUSEMOVE, 200, 150));
  ExpectRect(WindowRect(dot), 191, 141, 209, 159);
  const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 0);
  EXPECT_TRUE(PumpMessagesUntil([&] { return ScreenPixel(200, 150) == red; }, 5000))
      << "red inside";
  EXPECT_EQ(ScreenPixel(191, 141), RGB(255, 255, 255)) << "round: the corner shows through";
  EXPECT_EQ(ScreenPixel(191, 150), RGB(0, 0, 0)) << "black outline";

  // A click flashes the dot yellow until the dot's timer, which fires only while this
  // thread takes messages: the yellow is awaited without taking any, the red after it.
  Dispatch(Mouse(WM_LBUTTONDOWN, 200, 150));
  EXPECT_TRUE(AwaitPixelBeforeTimers(200, 150, yellow, 5000)) << "yellow while flashing";
  EXPECT_TRUE(PumpMessagesUntil([&] { return ScreenPixel(200, 150) == red; }, 5000))
      << "red again once the flash is over";

  Send(Mouse(WM_LBUTTONUP, 200, 150));
  Send(Key(WM_KEYDOWN, 'P'));
  Send(Mouse(WM_MOUSEMOVE, 200, 150), reinterpret_cast<const uint8_t*>("x"), 1);
  EXPECT_TRUE(InputObserver::Events().empty()) << "pointer mode injects nothing";
  POINT p = CursorPosition();
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 5);

  // Control proper closes the dot and unregisters its classes.
  ASSERT_TRUE(Grant(1));
  EXPECT_EQ(FindWindowW(L"IndicatorWnd", nullptr), nullptr);
  EXPECT_EQ(FindWindowW(L"IndicatorWndHidenParent", nullptr), nullptr);
  WNDCLASSW info;
  EXPECT_FALSE(GetClassInfoW(dll.module, L"IndicatorWnd", &info));
  EXPECT_FALSE(GetClassInfoW(dll.module, L"IndicatorWndHidenParent", &info));
}

}  // namespace
