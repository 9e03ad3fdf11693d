// A marker through the system's input queue, for checks that something did NOT happen.
//
// Input is handled in the order it was sent, each event through the whole chain of
// low-level hooks before the next one enters it. So once a key sent after some input has
// reached a low-level hook of the test's own, that input has been through the presenter's
// hooks, and whatever they let through already waits in its window's queue. A check that
// nothing was injected, swallowed or ended is final then, where a pause only makes it
// likely. The marker is swallowed by the hook that waits for it, so no other hook and no
// window ever sees it.
#pragma once

#include <windows.h>

#include "test_window.h"

namespace panecast_test {

// A key no test uses, with extra information no other input carries.
constexpr BYTE kMarkerKey = VK_F24;
constexpr ULONG_PTR kMarkerExtra = 0x4D41524B;

// Sends the marker after everything sent so far and dispatches messages until it came
// through, then once more for what was queued ahead of it. False when it did not come
// within `milliseconds`.
inline bool AwaitInputMarker(int milliseconds = 5000) {
  // A hook procedure takes no context: one marker at a time, on the test's thread.
  static bool arrived;
  struct Hook {
    static LRESULT CALLBACK Keyboard(int code, WPARAM message, LPARAM data) {
      auto* e = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
      if (code == HC_ACTION && e->vkCode == kMarkerKey && e->dwExtraInfo == kMarkerExtra) {
        if (message == WM_KEYUP) arrived = true;
        return 1;
      }
      return CallNextHookEx(nullptr, code, message, data);
    }
  };
  arrived = false;
  // The newest low-level hook runs first: the marker stops here.
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, Hook::Keyboard, GetModuleHandleW(nullptr), 0);
  if (!hook) return false;
  keybd_event(kMarkerKey, 0, 0, kMarkerExtra);
  keybd_event(kMarkerKey, 0, KEYEVENTF_KEYUP, kMarkerExtra);
  const bool came = PumpMessagesUntil([] { return arrived; }, milliseconds);
  UnhookWindowsHookEx(hook);
  DispatchPending();
  return came;
}

}  // namespace panecast_test
