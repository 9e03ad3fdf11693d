// What a person at the presenter's machine would see and do, for the remote-control and
// annotation tests: screen pixels, window places, the cursor, and real mouse input.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include "test_window.h"

namespace panecast_test {

inline COLORREF ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF c = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return c;
}

inline RECT WindowRect(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return r;
}

inline void ExpectRect(const RECT& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

inline POINT CursorPosition() {
  POINT p = {-1, -1};
  GetCursorPos(&p);
  return p;
}

// Takes messages until the screen at (x, y) shows `colour`, for at most `milliseconds`,
// but no timer message: a window of this thread keeps what it drew until its next timer.
// Whether the colour came.
inline bool AwaitPixelBeforeTimers(int x, int y, COLORREF colour, int milliseconds) {
  const DWORD start = GetTickCount();
  while (ScreenPixel(x, y) != colour) {
    if (GetTickCount() - start >= DWORD(milliseconds)) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_TIMER + 1, ~0u, PM_REMOVE))
      DispatchMessageW(&msg);
    Sleep(10);
  }
  return true;
}

// Moves the mouse as a device would, so that windows get WM_MOUSEMOVE.
inline void MoveMouse(int x, int y) {
  double sx = 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  double sy = 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  DWORD ax = DWORD(x * sx + 0.5), ay = DWORD(y * sy + 0.5);
  mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, ax, ay, 0, 0);
  PumpMessages(20);
}

inline void MouseButton(DWORD flag) {
  mouse_event(flag, 0, 0, 0, 0);
  PumpMessages(40);
}

inline void Click(int x, int y) {
  MoveMouse(x, y);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  MouseButton(MOUSEEVENTF_LEFTUP);
}

inline void PressKey(BYTE key) {
  keybd_event(key, 0, 0, 0);
  keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
  PumpMessages(60);
}

}  // namespace panecast_test
