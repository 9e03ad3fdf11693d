// A second process for the shared-area test: opens one pop-up window at the place given
// on its command line ("x y w h") and runs until the window is closed.
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  int x, y, w, h;
  if (std::sscanf(argv[1], "%d", &x) != 1 || std::sscanf(argv[2], "%d", &y) != 1 ||
      std::sscanf(argv[3], "%d", &w) != 1 || std::sscanf(argv[4], "%d", &h) != 1)
    return 2;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = "PanecastWindowOwnerHelper";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, wc.lpszClassName, "owner", WS_POPUP, x, y, w, h, nullptr,
                                nullptr, wc.hInstance, nullptr);
  if (!window) return 3;
  ShowWindow(window, SW_SHOWNA);
  MSG msg;
  while (IsWindow(window) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_CLOSE) break;
    DispatchMessageA(&msg);
  }
  DestroyWindow(window);
  return 0;
}
