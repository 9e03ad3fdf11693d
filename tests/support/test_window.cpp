#include "test_window.h"

namespace panecast_test {

namespace {

const char kClass[] = "PanecastTestWindow";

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

void TestWindow::SetColour(COLORREF colour) {
  HBRUSH old = brush_;
  brush_ = CreateSolidBrush(colour);
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(brush_));
  DeleteObject(old);
  InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
  PumpMessages();
}

void PumpMessages(int milliseconds) {
  DWORD end = GetTickCount() + DWORD(milliseconds);
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  } while (int(end - GetTickCount()) > 0);
  GdiFlush();
}

}  // namespace panecast_test
