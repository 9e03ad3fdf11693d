/*
 * Gives the Windows tests real windows and real pictures. The constructor of PatternWindow stores
 * its seed in the window's user data and shows the window. PatternProc then reads that seed back
 * on every WM_PAINT and fills 8 x 8 blocks with PatternPixel colours. DibPicture keeps one DIB
 * section selected into its own memory DC, and GDI draws into that DC. The pixel accessors read
 * and write the same bits directly, calling GdiFlush first. AsGdi rebuilds a ScreenRegion as a GDI
 * region by OR-ing its rectangles into one.
 */
#include "tracker_fixtures.h"

#include <cstring>

namespace panecast_test {

namespace {

const char kClassName[] = "PanecastTrackerTestPattern";

// The seed comes from GWLP_USERDATA, which the constructor sets before the window is shown, so the
// first paint already has it. One solid brush is made and deleted for each block.
LRESULT CALLBACK PatternProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const uint8_t seed = uint8_t(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    RECT client;
    GetClientRect(hwnd, &client);
    for (int y = 0; y < client.bottom; y += 8) {
      for (int x = 0; x < client.right; x += 8) {
        const uint32_t c = PatternPixel(x, y, seed);
        HBRUSH brush = CreateSolidBrush(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
        RECT block = {x, y, x + 8, y + 8};
        FillRect(dc, &block, brush);
        DeleteObject(brush);
      }
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Reports the background as erased, so the system does not fill the client area on its own
  // before the pattern is painted.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void RegisterPatternClass() {
  // The class is registered only on the first call in the process; later windows reuse it.
  static bool done = false;
  if (done) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PatternProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kClassName;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&wc);
  done = true;
}

}  // namespace

// Block coordinates, not pixel coordinates, pick the colour: the seed is the red byte and the
// block numbers give green and blue. For x=10, y=3, seed=7: bx=1, by=0, green=37, blue=8, giving
// 0x00072508.
uint32_t PatternPixel(int x, int y, uint8_t seed) {
  const uint32_t bx = uint32_t(x / 8), by = uint32_t(y / 8);
  return (uint32_t(seed) << 16) | (((bx * 37 + by * 11) & 0xFF) << 8) | ((by * 53 + bx * 7 + 1) & 0xFF);
}

PatternWindow::PatternWindow(int x, int y, int w, int h, uint8_t seed, DWORD ex_style,
                             DWORD style, HRGN shape) {
  RegisterPatternClass();
  // Created hidden even when WS_VISIBLE is asked for, so that the seed and the shape are in place
  // before it is first shown.
  hwnd_ = CreateWindowExA(ex_style, kClassName, "pattern", style & ~WS_VISIBLE, x, y, w, h,
                          nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  SetWindowLongPtrA(hwnd_, GWLP_USERDATA, seed);
  if (shape) SetWindowRgn(hwnd_, shape, FALSE);
  // Shown without activation, so the foreground window stays what the test made it.
  if (style & WS_VISIBLE) ShowWindow(hwnd_, SW_SHOWNA);
  // Each new window goes on top, whichever window the system made active meanwhile.
  SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Forces the first WM_PAINT now instead of waiting for the message loop.
  UpdateWindow(hwnd_);
}

PatternWindow::~PatternWindow() { Destroy(); }

void PatternWindow::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

DibPicture::DibPicture(int w, int h) : w_(w), h_(h) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  // A positive height makes row 0 of the bits the bottom line, so the accessors index row h-1-y:
  // with h=192, y=0 reads bits row 191.
  bi.bmiHeader.biHeight = h;  // bottom-up, as the product's pictures
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  dc_ = CreateCompatibleDC(screen);
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  bits_ = static_cast<uint32_t*>(bits);
  // The DC's previous bitmap is kept so the destructor can select it back, which frees bitmap_ for
  // deletion.
  replaced_ = SelectObject(dc_, bitmap_);
}

DibPicture::~DibPicture() {
  SelectObject(dc_, replaced_);
  DeleteObject(bitmap_);
  DeleteDC(dc_);
}

uint32_t DibPicture::Pixel(int x, int y) const {
  // Each direct access to bits_ first waits for pending GDI drawing into the DC.
  GdiFlush();
  return bits_[size_t(h_ - 1 - y) * w_ + x] & 0xFFFFFF;
}

void DibPicture::SetPixel(int x, int y, uint32_t rgb) {
  GdiFlush();
  bits_[size_t(h_ - 1 - y) * w_ + x] = rgb;
}

std::vector<uint32_t> DibPicture::Bytes() const {
  GdiFlush();
  return std::vector<uint32_t>(bits_, bits_ + size_t(w_) * h_);
}

void DibPicture::CopyScreen() {
  HDC screen = GetDC(nullptr);
  BitBlt(dc_, 0, 0, w_, h_, screen, 0, 0, SRCCOPY);
  ReleaseDC(nullptr, screen);
  GdiFlush();
}

void DibPicture::Fill(uint32_t rgb) {
  GdiFlush();
  for (size_t i = 0; i < size_t(w_) * h_; ++i) bits_[i] = rgb;
}

// `all` starts as an empty region; the result is handed back through TestRegion's move
// constructor.
TestRegion AsGdi(const panecast::ScreenRegion& region) {
  TestRegion all, part;
  for (const panecast::ScreenRect& r : region) {
    SetRectRgn(part.h, r.left, r.top, r.right, r.bottom);
    CombineRgn(all.h, all.h, part.h, RGN_OR);
  }
  return all;
}

panecast::ScreenRegion RectRegion(int l, int t, int r, int b) {
  panecast::ScreenRegion region;
  region.SetRect({l, t, r, b});
  return region;
}

}  // namespace panecast_test
