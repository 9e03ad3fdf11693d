#include "remote/pointer_indicator.h"

#include <windows.h>

#include "gdi_handles.h"
#include "library_state.h"

namespace panecast {

namespace {

constexpr wchar_t kOwnerClass[] = L"IndicatorWndHidenParent";
constexpr wchar_t kIndicatorClass[] = L"IndicatorWnd";
constexpr int kDiameter = 18;
constexpr UINT_PTR kFlashTimer = 1;
constexpr UINT kFlashMilliseconds = 300;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kYellow = 0x00FFFF;

struct IndicatorState {
  bool owner_class = false;
  bool indicator_class = false;
  HWND owner = nullptr;
  HWND indicator = nullptr;
  bool flashing = false;
};

IndicatorState& Indicator() {
  static IndicatorState state;
  return state;
}

void Paint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  OwnedBrush fill(CreateSolidBrush(Indicator().flashing ? kYellow : kRed));
  OwnedPen outline(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  {
    SelectedObject brush(dc, fill.get());
    SelectedObject pen(dc, outline.get());
    Ellipse(dc, client.left, client.top, client.right - 1, client.bottom - 1);
  }
  EndPaint(window, &ps);
}

LRESULT CALLBACK IndicatorProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      Indicator().flashing = false;
      RECT client;
      GetClientRect(window, &client);
      OwnedRegion shape(CreateEllipticRgn(client.left, client.top, client.right, client.bottom));
      // On success the window owns the region.
      if (shape && SetWindowRgn(window, shape.get(), TRUE)) shape.release();
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painting covers the whole dot
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_NCHITTEST:
      return HTCAPTION;
    case WM_TIMER:
      if (wparam != kFlashTimer) break;
      Indicator().flashing = false;
      KillTimer(window, kFlashTimer);
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
      return 0;
    case WM_DESTROY:
      if (Indicator().indicator == window) Indicator().indicator = nullptr;
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool RegisterIndicatorClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = procedure;
  wc.hInstance = Library().module;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  return RegisterClassW(&wc) != 0;
}

void CreateMissingWindows() {
  IndicatorState& s = Indicator();
  if (!s.owner_class) s.owner_class = RegisterIndicatorClass(kOwnerClass, DefWindowProcW);
  if (!s.indicator_class)
    s.indicator_class = RegisterIndicatorClass(kIndicatorClass, IndicatorProc);
  if (!s.owner)
    s.owner = CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              Library().module, nullptr);
  if (!s.indicator && s.owner) {
    s.indicator = CreateWindowExW(0, kIndicatorClass, L"", WS_POPUP, 0, 0, kDiameter, kDiameter,
                                  s.owner, nullptr, Library().module, nullptr);
    if (!s.indicator) return;
    // The dot must not take the keyboard from whatever the presenter is working in.
    SetWindowPos(s.indicator, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(s.indicator, SW_SHOWNOACTIVATE);
  }
}

}  // namespace

void MovePointerIndicator(int x, int y) {
  CreateMissingWindows();
  if (HWND dot = Indicator().indicator)
    MoveWindow(dot, x - kDiameter / 2, y - kDiameter / 2, kDiameter, kDiameter, TRUE);
}

void FlashPointerIndicator() {
  HWND dot = Indicator().indicator;
  if (!dot) return;
  Indicator().flashing = true;
  InvalidateRect(dot, nullptr, TRUE);
  UpdateWindow(dot);
  SetTimer(dot, kFlashTimer, kFlashMilliseconds, nullptr);
}

void ClosePointerIndicator() {
  IndicatorState& s = Indicator();
  if (s.indicator) DestroyWindow(s.indicator);
  if (s.owner) DestroyWindow(s.owner);
  s.indicator = s.owner = nullptr;
  s.flashing = false;
  if (s.indicator_class) UnregisterClassW(kIndicatorClass, Library().module);
  if (s.owner_class) UnregisterClassW(kOwnerClass, Library().module);
  s.indicator_class = s.owner_class = false;
}

}  // namespace panecast
