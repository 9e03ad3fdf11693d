#include "remote/input_hooks.h"

#include <windows.h>

#include "library_state.h"
#include "panecast_api.h"
#include "remote/rc_command.h"
#include "shared_section.h"

extern "C" {
PANECAST_EXPORTS(PANECAST_DECLARE)
}

namespace panecast {

namespace {

const SharedWord kHookWords[] = {kSharedKeyboardLowLevelHook, kSharedMouseLowLevelHook,
                                 kSharedKeyboardHook, kSharedMouseHook};

bool ControlActive() { return SharedGet(kSharedRemoteStatus) == kRemoteStatusControlled; }
bool Injected(ULONG_PTR extra) { return extra == INJECTED_INPUT_MARK; }

bool IsButtonUp(WPARAM message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

// A hook result that keeps the event from the rest of the system.
constexpr LRESULT kSwallowed = 1;

LRESULT CALLBACK LowLevelKeyboardHook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && ControlActive()) {
    auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (!Injected(event->dwExtraInfo)) {
      if (message == WM_KEYUP && event->vkCode == VK_ESCAPE)
        SetRemoteControlStatus(kLocalEndOfControl, nullptr, 0);
      return kSwallowed;
    }
  }
  return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK LowLevelMouseHook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && ControlActive()) {
    auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
    if (!Injected(event->dwExtraInfo)) {
      if (IsButtonUp(message)) SetRemoteControlStatus(kLocalEndOfControl, nullptr, 0);
      return kSwallowed;
    }
  }
  return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM key, LPARAM flags) {
  return CallNextHookEx(nullptr, code, key, flags);
}

// Systems of the 95/98/Me family have no low-level hooks; there the thread mouse hook
// holds the local pointer still: it remembers where injected moves put the cursor and
// pins the cursor there against local moves.
LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION && SharedGet(kSharedWin9xFamily) && ControlActive()) {
    auto* event = reinterpret_cast<const MOUSEHOOKSTRUCT*>(data);
    bool injected = Injected(event->dwExtraInfo);
    if (!injected && IsButtonUp(message)) {
      SetRemoteControlStatus(kLocalEndOfControl, nullptr, 0);
      return kSwallowed;
    }
    if (message == WM_MOUSEMOVE) {
      if (injected) {
        SharedSet(kSharedSavedCursorX, uint32_t(event->pt.x));
        SharedSet(kSharedSavedCursorY, uint32_t(event->pt.y));
        ClipCursor(nullptr);
      } else {
        LONG x = LONG(SharedGet(kSharedSavedCursorX)), y = LONG(SharedGet(kSharedSavedCursorY));
        if (event->pt.x != x || event->pt.y != y) {
          SetCursorPos(x, y);
          RECT pin = {x, y, x + 1, y + 1};
          ClipCursor(&pin);
        }
      }
    }
    if (!injected) return kSwallowed;
  }
  return CallNextHookEx(nullptr, code, message, data);
}

bool AnyHookInstalled() {
  for (SharedWord w : kHookWords)
    if (SharedGet(w)) return true;
  return false;
}

}  // namespace

void InstallInputHooks() {
  if (AnyHookInstalled()) return;
  struct Hook {
    int type;
    HOOKPROC procedure;
    SharedWord word;
  };
  const Hook hooks[] = {
      {WH_KEYBOARD_LL, LowLevelKeyboardHook, kSharedKeyboardLowLevelHook},
      {WH_MOUSE_LL, LowLevelMouseHook, kSharedMouseLowLevelHook},
      {WH_KEYBOARD, KeyboardHook, kSharedKeyboardHook},
      {WH_MOUSE, MouseHook, kSharedMouseHook},
  };
  for (const Hook& h : hooks) {
    HHOOK handle = SetWindowsHookExW(h.type, h.procedure, Library().module, 0);
    SharedSet(h.word, uint32_t(reinterpret_cast<uintptr_t>(handle)));
  }
}

void RemoveInputHooks() {
  if (!AnyHookInstalled()) return;
  for (SharedWord w : kHookWords) {
    if (HHOOK handle = reinterpret_cast<HHOOK>(uintptr_t(SharedGet(w))))
      UnhookWindowsHookEx(handle);
    SharedSet(w, 0);
  }
}

}  // namespace panecast
