// The presenter's side of the remote-control tests: a window that records the input it
// receives, and the remote-control state a share packet carries to the attendees.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "packet/packet_reader.h"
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

}  // namespace panecast_test
