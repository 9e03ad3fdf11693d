/*
 * Creates the attendee's display window and saves its client area as a BMP file. The window's
 * class has a procedure that ends the thread's message loop when the window is destroyed. The
 * destructor swaps that procedure out first, so a window destroyed by its owner does not post
 * WM_QUIT. DumpClientArea paints and dispatches pending messages before it copies, so the file
 * shows the window's current content.
 */
#include "display_window.h"

#include <cstdio>
#include <vector>

namespace panecast_client {

namespace {

const char kClassName[] = "PanecastClientDisplay";

LRESULT CALLBACK DisplayProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Closing the window ends the attendee's session.
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterDisplayClass() {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DisplayProcedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kClassName;
  // An existing class counts as success, so Create can run more than once in the process.
  return RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

DisplayWindow::~DisplayWindow() {
  if (hwnd_ && IsWindow(hwnd_)) {
    // Our procedure would post WM_QUIT; a window destroyed by its owner ends nothing.
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
    DestroyWindow(hwnd_);
  }
}

bool DisplayWindow::Create(const std::string& title, const WindowPlacement& placement) {
  if (!RegisterDisplayClass()) return false;
  // A width of 0 gives the system's default position and a 640 by 480 size.
  const bool placed = placement.width > 0;
  hwnd_ = CreateWindowExA(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                          placed ? placement.x : CW_USEDEFAULT, placed ? placement.y : CW_USEDEFAULT,
                          placed ? placement.width : 640, placed ? placement.height : 480,
                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!hwnd_) return false;
  UpdateWindow(hwnd_);
  return true;
}

bool DumpClientArea(HWND window, const std::string& path) {
  UpdateWindow(window);
  // Dispatches every message queued for this thread, including the paint that UpdateWindow left
  // pending.
  PumpPending();
  RECT client = {};
  GetClientRect(window, &client);
  // A client rectangle starts at 0,0, so right and bottom are the width and height. A minimised
  // window gives 0 and fails below.
  const int width = client.right, height = client.bottom;
  if (width <= 0 || height <= 0) return false;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: the file's first row is the window's top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // At 4 bytes per pixel each row is already a multiple of 4, so no row padding is needed. A 640
  // by 480 area takes 1,228,800 bytes.
  const DWORD image_size = static_cast<DWORD>(width) * height * 4;
  info.bmiHeader.biSizeImage = image_size;

  std::vector<uint8_t> pixels(image_size);
  HDC window_dc = GetDC(window);
  HDC memory = CreateCompatibleDC(window_dc);
  HBITMAP bitmap = CreateCompatibleBitmap(window_dc, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // The copy comes from the window's screen device context, and GetDIBits must return every row
  // for the copy to count.
  const bool copied = BitBlt(memory, 0, 0, width, height, window_dc, 0, 0, SRCCOPY) &&
                      GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS) ==
                          height;
  // The GDI objects are released in reverse order whether the copy succeeded or not.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window, window_dc);
  if (!copied) return false;

  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  // The file header is 14 bytes and the info header 40, so pixels start at byte 54. A 32-bit
  // BI_RGB image needs no colour table.
  file.bfOffBits = sizeof(file) + sizeof(info.bmiHeader);
  file.bfSize = file.bfOffBits + image_size;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(&file, sizeof(file), 1, out) == 1 &&
                       std::fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, out) == 1 &&
                       std::fwrite(pixels.data(), 1, image_size, out) == image_size;
  // fclose is checked as well, because buffered writes can fail only when the file closes. On a
  // failure a partial file may remain at `path`.
  return std::fclose(out) == 0 && written;
}

}  // namespace panecast_client
