// The tracker's questions to the system about live windows: the enumeration of the
// top-level windows and the visible region of a live window. Windows build only.
#include <windows.h>

#include <algorithm>

#include "gdi_handles.h"
#include "packet/packet_layout.h"
#include "region_rectangles.h"
#include "windows/window_tracker.h"

namespace panecast {

namespace {

HWND WindowOf(uint32_t id) { return reinterpret_cast<HWND>(uintptr_t(id)); }
uint32_t IdOf(HWND window) { return uint32_t(reinterpret_cast<uintptr_t>(window)); }

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<uint32_t>*>(windows)->push_back(IdOf(window));
  return TRUE;
}

enum class WindowRegion { kNone, kRead, kUnreadable };

// The window's region, when it has one, in screen coordinates and cut to `rect` (its
// window rectangle).
WindowRegion ReadWindowRegion(HWND window, const RECT& rect, HRGN scratch,
                              RegionRectangles& reader, ScreenRegion* out) {
  if (GetWindowRgn(window, scratch) == ERROR) return WindowRegion::kNone;
  OffsetRgn(scratch, rect.left, rect.top);
  size_t count = 0;
  const RECT* rects = reader.Read(scratch, &count);
  if (!rects) return WindowRegion::kUnreadable;
  // The system's region data is already in band form, so this takes it as it stands.
  static_assert(sizeof(RECT) == sizeof(ScreenRect), "RECT and ScreenRect share a layout");
  out->SetRects(reinterpret_cast<const ScreenRect*>(rects), count);
  out->IntersectRect({rect.left, rect.top, rect.right, rect.bottom});
  return WindowRegion::kRead;
}

}  // namespace

bool WindowTracker::Enumerate() {
  OwnedRegion scratch(CreateRectRgn(0, 0, 0, 0));
  RegionRectangles reader;
  current_.Clear(IdOf(GetForegroundWindow()));
  enumerated_.clear();
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&enumerated_));
  for (uint32_t id : enumerated_) {
    HWND window = WindowOf(id);
    // A top-level window's only parent is the desktop, which is always shown, so its own
    // style says whether it is visible, and whether it is minimised: each question is a
    // round trip to the window server for another process's window on some systems.
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (!(style & WS_VISIBLE)) continue;
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) continue;
    RECT rect;
    if (!GetWindowRect(window, &rect)) continue;
    uint32_t rect_count = 0;
    const WindowRegion region = ReadWindowRegion(window, rect, scratch.get(), reader, &shape_);
    // Taken as its rectangle, a shaped window would hide what lies around its shape.
    if (region == WindowRegion::kUnreadable) return false;
    if (region == WindowRegion::kRead) {
      // A window region that leaves nothing of the window shows nothing and hides
      // nothing; stored without rectangles it would count as its whole rectangle.
      if (shape_.empty()) continue;
      // More rectangles than a region record can count: keep the window as its
      // rectangle, on both sides alike.
      if (shape_.size() <= UINT16_MAX) {
        shape_rects_.assign(shape_.begin(), shape_.end());
        rect_count = uint32_t(shape_rects_.size());
      }
    }
    // Without shared processes no window matches, and the process need not be asked for.
    DWORD process = 0;
    if (!shared_processes_.empty()) GetWindowThreadProcessId(window, &process);
    WindowRecord r;
    r.window_id = id;
    r.process_match = std::find(shared_processes_.begin(), shared_processes_.end(),
                                uint32_t(process)) != shared_processes_.end()
                          ? kProcessMatch
                          : 0;
    r.show_state = (style & WS_MINIMIZE) ? kShownMinimised : kShownNormal;
    r.left = rect.left;
    r.top = rect.top;
    r.width = rect.right - rect.left;
    r.height = rect.bottom - rect.top;
    if (!current_.Append(r, shape_rects_.data(), rect_count)) return false;
  }
  return true;
}

bool WindowTracker::LiveVisibleRegion(uint32_t top, uint32_t window, const WindowList& list,
                                      int w, int h, ScreenRegion* out) {
  WindowRecord r;
  RECT rect;
  if (!WalkTo(top, list, &r) || !GetWindowRect(WindowOf(window), &rect)) {
    out->Clear();
    return false;
  }
  OwnedRegion scratch(CreateRectRgn(0, 0, 0, 0));
  RegionRectangles reader;
  // A region that cannot be read marks the whole rectangle: too much is sent, never too
  // little.
  if (ReadWindowRegion(WindowOf(window), rect, scratch.get(), reader, out) != WindowRegion::kRead)
    out->SetRect({rect.left, rect.top, rect.right, rect.bottom});
  out->Subtract(above_);
  return ClipToScreen(out, w, h);
}

}  // namespace panecast
