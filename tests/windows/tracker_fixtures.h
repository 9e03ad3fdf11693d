// Real windows and real pictures for the window tracker's Windows-side tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "windows/screen_region.h"

namespace panecast_test {

// A visible pop-up window that paints a pattern of 8 x 8 blocks, different in every
// block and for every `seed`, so that a picture of it shows where each part came from.
// It is shown without being activated and goes on top of the windows made before it.
// `shape`, when given, becomes its window region (the system owns it then). It is set
// before the window is shown: under Wine without a window manager, setting a region on a
// shown window lets the X server's stacking put it below windows made before it.
class PatternWindow {
 public:
  PatternWindow(int x, int y, int w, int h, uint8_t seed, DWORD ex_style = 0,
                DWORD style = WS_POPUP | WS_VISIBLE, HRGN shape = nullptr);
  ~PatternWindow();
  PatternWindow(const PatternWindow&) = delete;
  PatternWindow& operator=(const PatternWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  uint32_t id() const { return uint32_t(reinterpret_cast<uintptr_t>(hwnd_)); }
  void Destroy();

 private:
  HWND hwnd_ = nullptr;
};

// The pattern colour at (x, y) of a window painted with `seed`, as 0x00RRGGBB.
uint32_t PatternPixel(int x, int y, uint8_t seed);

// A 32-bit bottom-up DIB section in its own memory device context.
class DibPicture {
 public:
  DibPicture(int w, int h);
  ~DibPicture();
  DibPicture(const DibPicture&) = delete;
  DibPicture& operator=(const DibPicture&) = delete;

  HDC dc() const { return dc_; }
  int width() const { return w_; }
  int height() const { return h_; }
  // 0x00RRGGBB at (x, y), origin top left.
  uint32_t Pixel(int x, int y) const;
  void SetPixel(int x, int y, uint32_t rgb);
  std::vector<uint32_t> Bytes() const;
  void CopyScreen();
  void Fill(uint32_t rgb);

 private:
  int w_, h_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ replaced_ = nullptr;
  uint32_t* bits_ = nullptr;
};

// A region built from a rectangle, owned by the test.
struct TestRegion {
  explicit TestRegion(int l = 0, int t = 0, int r = 0, int b = 0) : h(CreateRectRgn(l, t, r, b)) {}
  ~TestRegion() { DeleteObject(h); }
  TestRegion(TestRegion&& o) noexcept : h(std::exchange(o.h, nullptr)) {}
  TestRegion(const TestRegion&) = delete;
  TestRegion& operator=(const TestRegion&) = delete;
  HRGN h;
};

// The pixels of one of the tracker's regions as a GDI region: the tracker's regions are
// checked against the system's own region code.
TestRegion AsGdi(const panecast::ScreenRegion& region);
// A tracker region of one rectangle.
panecast::ScreenRegion RectRegion(int l, int t, int r, int b);

}  // namespace panecast_test
