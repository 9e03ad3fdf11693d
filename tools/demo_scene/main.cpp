// A scripted scene for the demo: a window that is typed into line by line, moves across
// the screen now and then, and ends after the number of seconds given (default 20).
// Under it lies a full-screen background window, as a shell's desktop window lies under
// every program: change detection marks changes window by window, and an area no window
// covers would be refreshed only by the next key frame.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

const char kText[] =
    "panecast demo: this window is typed into, and moved,\r\n"
    "while the presenter shares the screen and an attendee\r\n"
    "shows it in its own window on the right.\r\n";
size_t typed = 0;
int ticks = 0;
int seconds = 20;

LRESULT CALLBACK BackgroundProcedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH teal = CreateSolidBrush(RGB(0, 110, 120));
    FillRect(reinterpret_cast<HDC>(wp), &r, teal);
    DeleteObject(teal);
    return 1;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT CALLBACK Procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER: {
      ++ticks;
      if (typed < sizeof(kText) - 1) ++typed;
      InvalidateRect(hwnd, nullptr, TRUE);
      if (ticks % 20 == 0) {
        RECT r;
        GetWindowRect(hwnd, &r);
        SetWindowPos(hwnd, nullptr, r.left + 30, r.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      }
      if (ticks >= seconds * 10) DestroyWindow(hwnd);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      RECT band = {0, 0, r.right, 24};
      HBRUSH blue = CreateSolidBrush(RGB(40, 90, 170));
      FillRect(dc, &band, blue);
      DeleteObject(blue);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, RGB(255, 255, 255));
      TextOutA(dc, 8, 4, "Scene", 5);
      SetTextColor(dc, RGB(0, 0, 0));
      RECT text = {8, 32, r.right - 8, r.bottom - 8};
      DrawTextA(dc, kText, int(typed), &text, DT_LEFT | DT_WORDBREAK);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) seconds = std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : seconds;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "PanecastDemoScene";
  RegisterClassA(&wc);
  WNDCLASSA back = wc;
  back.lpfnWndProc = BackgroundProcedure;
  back.lpszClassName = "PanecastDemoBackground";
  RegisterClassA(&back);
  HWND background = CreateWindowExA(WS_EX_NOACTIVATE, back.lpszClassName, "", WS_POPUP, 0, 0,
                                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                    nullptr, nullptr, wc.hInstance, nullptr);
  SetWindowPos(background, HWND_BOTTOM, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Scene", WS_POPUP | WS_BORDER | WS_VISIBLE,
                              30, 60, 420, 220, nullptr, nullptr, wc.hInstance, nullptr);
  SetTimer(hwnd, 1, 100, nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}
