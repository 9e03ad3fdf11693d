/*
 * Provides a test window that records the messages its own procedure gets and reads its pixels
 * back. The class is registered once per process, and each window stores its object in
 * GWLP_USERDATA so that the shared static procedure can append to that object's message list.
 * WM_CLOSE is swallowed, so the window stays open. Capture paints whatever is pending, copies the
 * client area into a top-down 32-bit DIB and converts it to COLORREFs. PumpMessages drains the
 * thread's queue so that posted work is done before anything is checked.
 */
#include "client_window.h"

#include <algorithm>
#include <cstdint>

namespace attendee_test {

namespace {

const wchar_t kClassName[] = L"AttendeeTestClient";

}  // namespace

LRESULT CALLBACK ClientWindow::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages that arrive while GWLP_USERDATA is 0 are not recorded: those sent during
  // CreateWindowExW, and those sent after the destructor has cleared the pointer.
  if (auto* self = reinterpret_cast<ClientWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
    self->received_.push_back(message);
  if (message == WM_CLOSE) return 0;
  return DefWindowProcW(window, message, wparam, lparam);
}

ClientWindow::ClientWindow(int x, int y, int width, int height) {
  // Registration is tried again on the next construction if RegisterClassW failed.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    registered = RegisterClassW(&wc) != 0;
  }
  hwnd_ = CreateWindowExW(WS_EX_TOPMOST, kClassName, L"client", WS_POPUP | WS_VISIBLE, x, y,
                          width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Set only after creation, so WM_CREATE and the other creation messages are not recorded.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  UpdateWindow(hwnd_);
  PumpMessages();
}

ClientWindow::~ClientWindow() {
  // The object pointer is cleared before DestroyWindow, so WM_DESTROY and WM_NCDESTROY are not
  // pushed into a vector that is being torn down.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
  PumpMessages();
}

WNDPROC ClientWindow::own_procedure() const { return &ClientWindow::Procedure; }

int ClientWindow::Received(UINT message) const {
  return int(std::count(received_.begin(), received_.end(), message));
}

SIZE ClientWindow::ClientSize() const {
  RECT r = {};
  GetClientRect(hwnd_, &r);
  return {r.right, r.bottom};
}

std::vector<COLORREF> ClientWindow::Capture() {
  // The pending paint is finished first; otherwise the blit could read pixels from before an
  // invalidation.
  UpdateWindow(hwnd_);
  PumpMessages();
  SIZE size = ClientSize();
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;  // top-down: row 0 first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(memory, dib);
  HDC window_dc = GetDC(hwnd_);
  BitBlt(memory, 0, 0, size.cx, size.cy, window_dc, 0, 0, SRCCOPY);
  ReleaseDC(hwnd_, window_dc);
  // The blit must complete before its bits are read through `bits`.
  GdiFlush();
  std::vector<COLORREF> pixels(size_t(size.cx) * size.cy);
  const auto* rgb = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < pixels.size(); ++i)  // 0x00RRGGBB to COLORREF 0x00BBGGRR
    pixels[i] = RGB((rgb[i] >> 16) & 0xFF, (rgb[i] >> 8) & 0xFF, rgb[i] & 0xFF);
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(dib);
  return pixels;
}

void PumpMessages() {
  MSG msg;
  // Three rounds with 10 ms pauses also handle messages that are posted while earlier ones are
  // being dispatched.
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
  GdiFlush();
}

}  // namespace attendee_test
