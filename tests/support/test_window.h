// A real top-level test window filled with one colour, for Windows-side tests.
#pragma once

#include <windows.h>

namespace panecast_test {

class TestWindow {
 public:
  // A visible pop-up window at (x, y) of w x h filled with `colour`.
  TestWindow(int x, int y, int w, int h, COLORREF colour, DWORD ex_style = 0,
             DWORD style = WS_POPUP | WS_VISIBLE);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  void SetColour(COLORREF colour);

 private:
  HWND hwnd_ = nullptr;
  HBRUSH brush_ = nullptr;
};

// Dispatches pending messages and waits until the X server has drawn them.
void PumpMessages(int milliseconds = 100);

}  // namespace panecast_test
