// Owners for GDI and USER handles: whoever creates a graphics object releases it, once,
// when its owner goes out of scope or is reset.
#pragma once

#include <windows.h>

#include <utility>

namespace panecast {

template <typename Handle, typename Traits>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(Handle h) : h_(h) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& o) noexcept : h_(std::exchange(o.h_, Handle())) {}
  OwnedHandle& operator=(OwnedHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = std::exchange(o.h_, Handle());
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != Handle(); }
  void reset(Handle h = Handle()) {
    if (h_ != Handle()) Traits::Release(h_);
    h_ = h;
  }
  Handle release() { return std::exchange(h_, Handle()); }

 private:
  Handle h_ = Handle();
};

struct GdiObjectTraits {
  static void Release(HGDIOBJ h) { DeleteObject(h); }
};
struct MemoryDcTraits {
  static void Release(HDC h) { DeleteDC(h); }
};
struct IconTraits {
  static void Release(HICON h) { DestroyIcon(h); }
};

using OwnedBitmap = OwnedHandle<HBITMAP, GdiObjectTraits>;
using OwnedRegion = OwnedHandle<HRGN, GdiObjectTraits>;
using OwnedBrush = OwnedHandle<HBRUSH, GdiObjectTraits>;
using OwnedPen = OwnedHandle<HPEN, GdiObjectTraits>;
using OwnedMemoryDc = OwnedHandle<HDC, MemoryDcTraits>;
using OwnedIcon = OwnedHandle<HICON, IconTraits>;

// A device context from GetDC, given back with ReleaseDC for the same window.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a device context for one scope and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace panecast
