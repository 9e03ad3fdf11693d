// The presenter's side of the remote-control tests: panecast.dll presenting as its client
// drives it, control granted and ended at the presenter's machine, a window that records
// the input it receives, and the remote-control state a share packet carries to the
// attendees.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "input_marker.h"
#include "packet/packet_reader.h"
#include "panecast_binding.h"
#include "test_window.h"

namespace panecast_test {

struct Seen {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// A white test window, made the foreground window, that records the mouse and key
// messages it receives. One at a time.
class TargetWindow {
 public:
  TargetWindow(int x, int y, int w, int h) : window_(x, y, w, h, RGB(255, 255, 255)) {
    Instance() = this;
    previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TargetWindow::Record)));
    SetForegroundWindow(hwnd());
    SetFocus(hwnd());
    PumpMessages();
  }
  ~TargetWindow() {
    SetWindowLongPtrW(hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    Instance() = nullptr;
  }
  TargetWindow(const TargetWindow&) = delete;
  TargetWindow& operator=(const TargetWindow&) = delete;

  HWND hwnd() const { return window_.hwnd(); }
  std::vector<Seen> seen;

  int Count(UINT message) const {
    int n = 0;
    for (const Seen& s : seen) n += s.message == message;
    return n;
  }
  bool SawKey(UINT message, WPARAM key) const {
    for (const Seen& s : seen)
      if (s.message == message && s.wparam == key) return true;
    return false;
  }

 private:
  static TargetWindow*& Instance() {
    static TargetWindow* instance = nullptr;
    return instance;
  }
  static LRESULT CALLBACK Record(HWND h, UINT m, WPARAM w, LPARAM l) {
    TargetWindow* self = Instance();
    if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_KEYFIRST && m <= WM_KEYLAST))
      self->seen.push_back({m, w, l});
    return CallWindowProcW(self->previous_, h, m, w, l);
  }
  TestWindow window_;
  WNDPROC previous_ = nullptr;
};

// `target` got exactly one left click, pressed at its client point (x, y).
inline void ExpectOneClickAt(const TargetWindow& target, int x, int y) {
  ASSERT_EQ(target.Count(WM_LBUTTONDOWN), 1);
  ASSERT_EQ(target.Count(WM_LBUTTONUP), 1);
  for (const Seen& s : target.seen)
    if (s.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(LOWORD(s.lparam), x) << "client x in the target";
      EXPECT_EQ(HIWORD(s.lparam), y) << "client y in the target";
    }
}

// Reads the state in a packet's remote-control section into `state`, 0 when the packet
// has none. False for a packet that does not parse. The packet is read from a copy: the
// library's buffer stays as it was.
inline bool ReadRemoteState(const uint8_t* packet, uint32_t length, uint8_t* state) {
  std::vector<uint8_t> copy(packet, packet + length);
  panecast::PacketView view;
  panecast::RemoteControlFields rc;
  if (!panecast::ConvertToHostOrder(copy.data(), copy.size()) ||
      !panecast::ParsePacket(copy.data(), copy.size(), &view))
    return false;
  *state = panecast::ReadRemoteControl(view.section(panecast::kSectionRemoteControl), &rc)
               ? rc.state
               : 0;
  return true;
}

// How the user at the presenter's machine ends control: a key or button pressed, then
// released. `released` is the message the window under control must not see.
struct LocalEnd {
  const char* what;
  void (*press)();
  void (*release)();
  UINT released;
};
inline const LocalEnd kLocalEnds[] = {
    {"Esc", [] { keybd_event(VK_ESCAPE, 0, 0, 0); },
     [] { keybd_event(VK_ESCAPE, 0, KEYEVENTF_KEYUP, 0); }, WM_KEYUP},
    {"left button", [] { mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0); },
     [] { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); }, WM_LBUTTONUP},
    {"right button", [] { mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0); },
     [] { mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0); }, WM_RBUTTONUP},
    {"middle button", [] { mouse_event(MOUSEEVENTF_MIDDLEDOWN, 0, 0, 0, 0); },
     [] { mouse_event(MOUSEEVENTF_MIDDLEUP, 0, 0, 0, 0); }, WM_MBUTTONUP},
};

// The presenter's client: panecast.dll loaded by name and presenting, the cursor parked
// near the top-left corner, control granted to `controller`. The library's shared words
// 0 to 3 hold the four input hooks and word 4 the control state (1: under control, 2:
// ended here, the attendees not yet told); whatever a test did, no hook and no control
// may be left when the presenter is destroyed.
class PresenterSide : public ::testing::Test {
 protected:
  explicit PresenterSide(std::string controller) : controller_(std::move(controller)) {}

  void SetUp() override {
    ASSERT_TRUE(dll.Load()) << dll.missing;
    shared = dll.SharedWords();
    ASSERT_NE(shared, nullptr);
    ASSERT_NE(dll.InitializePresent(), nullptr);
    SetCursorPos(5, 5);
    PumpMessages(50);
  }
  // SetUp may have stopped before the library was loaded or its shared words found.
  void TearDown() override {
    if (dll.DestroyPresent) dll.DestroyPresent();
    if (shared) {
      EXPECT_EQ(shared[4], 0u);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(shared[i], 0u) << "hook " << i << " left behind";
    }
    dll.Unload();
  }

  bool Grant(uint32_t status) {
    return dll.SetRemoteControlStatus(status, reinterpret_cast<const uint8_t*>(controller_.data()),
                                      uint32_t(controller_.size()));
  }
  // Control granted: all four hooks install under Wine.
  void GrantControl() {
    ASSERT_TRUE(Grant(1));
    EXPECT_EQ(shared[4], 1u);
    ASSERT_TRUE(HooksInstalled()) << "all four hooks install under Wine";
  }
  bool HooksInstalled() const { return shared[0] && shared[1] && shared[2] && shared[3]; }
  bool NoHooks() const { return !shared[0] && !shared[1] && !shared[2] && !shared[3]; }

  // One capture, as the client makes them: CaptureDesktop is called again while it reports
  // that the foreground window changed meanwhile. False when ten calls in a row did; the
  // packet is null when nothing is to be sent.
  bool CapturePacket(uint8_t** packet, uint32_t* length) {
    uint8_t key = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
      if (dll.CaptureDesktop(packet, length, &key, nullptr)) return true;
      PumpMessages(20);
    }
    return false;
  }

  // The user at the presenter's machine ends control, with `target` under it: pressing
  // alone leaves control as it is; the release ends it here, removes the hooks and is
  // swallowed, and the hooks' own report of a local end (status 0xFF) is refused after it.
  void EndControlLocally(const LocalEnd& end, const TargetWindow& target) {
    const int released_before = target.Count(end.released);
    end.press();
    ASSERT_TRUE(AwaitInputMarker()) << "the marker after the press";
    EXPECT_EQ(shared[4], 1u) << "pressing alone does not end control";
    end.release();
    ASSERT_TRUE(AwaitInputMarker()) << "the marker after the release";
    EXPECT_EQ(shared[4], 2u) << "ended here, not yet told";
    EXPECT_TRUE(NoHooks());
    EXPECT_EQ(target.Count(end.released), released_before) << "the release is swallowed";
    EXPECT_FALSE(dll.SetRemoteControlStatus(0xFF, nullptr, 0)) << "already ended";
  }

  PanecastDll dll;
  volatile uint32_t* shared = nullptr;

 private:
  std::string controller_;
};

}  // namespace panecast_test
