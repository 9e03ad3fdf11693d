// Real test windows and picture comparisons for Windows-side tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
  // Repaints the window in `colour` and gives the X server `settle_ms` to show it.
  void SetColour(COLORREF colour, int settle_ms = 100);

 private:
  HWND hwnd_ = nullptr;
  HBRUSH brush_ = nullptr;
};

// Dispatches the messages the calling thread has waiting, and returns.
void DispatchPending();

// Dispatches pending messages and waits until the X server has drawn them.
void PumpMessages(int milliseconds = 100);

// Dispatches messages until `done` holds, for at most `milliseconds`; whether it held.
bool PumpMessagesUntil(const std::function<bool()>& done, int milliseconds);

}  // namespace panecast_test

namespace panecast_test {

// The pixels of `bitmap` read at `depth` as a bottom-up DIB, as GDI converts them.
std::vector<uint8_t> BitmapPixels(HBITMAP bitmap, int depth);

// Empty when equal, else where the first difference lies (screen row, byte in the row).
// `top_rows` limits the comparison to the screen's rows 0 .. top_rows - 1; -1 compares all.
std::string FirstMismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                          int width, int height, int depth, int top_rows = -1);

}  // namespace panecast_test
