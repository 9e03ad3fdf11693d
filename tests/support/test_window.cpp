/*
 * Makes solid-colour test windows whose procedure paints the background with a brush kept in the
 * window's GWLP_USERDATA, and pumps the thread's messages so painting happens before a test looks.
 * It also reads a bitmap back as bottom-up DIB bytes and compares two such buffers. The comparison
 * reports the first difference as a screen row and a byte in that row.
 */
#include "test_window.h"

#include <algorithm>

namespace panecast_test {

namespace {

const char kClass[] = "PanecastTestWindow";

// WM_ERASEBKGND fills the client area with the brush in the window's user data; returning 1 tells
// the system the background is erased.
LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r,
             reinterpret_cast<HBRUSH>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The static flag lets the class be registered once per process.
void RegisterOnce() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);
  done = true;
}

}  // namespace

TestWindow::TestWindow(int x, int y, int w, int h, COLORREF colour, DWORD ex_style, DWORD style) {
  RegisterOnce();
  brush_ = CreateSolidBrush(colour);
  hwnd_ = CreateWindowExA(ex_style, kClass, "test", style, x, y, w, h, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(brush_));
  InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
  PumpMessages();
}

TestWindow::~TestWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (brush_) DeleteObject(brush_);
  PumpMessages(50);
}

// The new brush is installed before the old one is deleted, so the window never paints with a
// deleted brush.
void TestWindow::SetColour(COLORREF colour, int settle_ms) {
  HBRUSH old = brush_;
  brush_ = CreateSolidBrush(colour);
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(brush_));
  DeleteObject(old);
  InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
  PumpMessages(settle_ms);
}

void DispatchPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void PumpMessages(int milliseconds) {
  // The do-while dispatches at least once even for 0 ms, and the signed difference stays right
  // across tick-count wrapping; GdiFlush sends any batched GDI calls.
  DWORD end = GetTickCount() + DWORD(milliseconds);
  do {
    DispatchPending();
    Sleep(5);
  } while (int(end - GetTickCount()) > 0);
  GdiFlush();
}

}  // namespace panecast_test

namespace panecast_test {

std::vector<uint8_t> BitmapPixels(HBITMAP bitmap, int depth) {
  BITMAP b = {};
  GetObjectA(bitmap, sizeof(b), &b);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[256];
  } info = {};
  info.h.biSize = sizeof(info.h);
  info.h.biWidth = b.bmWidth;
  info.h.biHeight = b.bmHeight;
  info.h.biPlanes = 1;
  info.h.biBitCount = WORD(depth);
  // Each row is rounded up to whole 4-byte units: depth 24 and width 10 give (240 + 31) / 32 = 8
  // units, that is 32 bytes a row.
  std::vector<uint8_t> out(size_t((depth * b.bmWidth + 31) / 32) * 4 * b.bmHeight);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, b.bmHeight, out.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return out;
}

std::string FirstMismatch(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                          int width, int height, int depth, int top_rows) {
  if (a.size() != b.size()) return "sizes differ";
  const size_t stride = size_t((depth * width + 31) / 32) * 4;
  // Rows are bottom-up: the screen's top rows are the last ones in the buffer.
  const int rows = top_rows < 0 || top_rows > height ? height : top_rows;
  // The top `rows` screen rows are the buffer's last rows × stride bytes: height 100, 10 rows and
  // stride 32 give from = 90 × 32 = 2880.
  const size_t from = std::min(a.size(), size_t(height - rows) * stride);
  if (std::equal(a.begin() + from, a.end(), b.begin() + from)) return "";
  size_t diffs = 0, first = 0;
  for (size_t i = from; i < a.size(); ++i)
    if (a[i] != b[i] && diffs++ == 0) first = i;
  // first / stride counts buffer rows from the bottom, so the screen row is height − 1 minus it.
  return "first difference at screen row " + std::to_string(height - 1 - int(first / stride)) +
         ", byte " + std::to_string(first % stride) + " (" + std::to_string(a[first]) + " vs " +
         std::to_string(b[first]) + "), " + std::to_string(diffs) + " bytes differ";
}

bool PumpMessagesUntil(const std::function<bool()>& done, int milliseconds) {
  const DWORD start = GetTickCount();
  while (!done()) {
    // The unsigned difference stays right when the tick count wraps.
    if (GetTickCount() - start >= DWORD(milliseconds)) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    DispatchPending();
  }
  return true;
}

}  // namespace panecast_test
