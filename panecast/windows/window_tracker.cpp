// The tracker's lists, the enumeration of the system's windows and the region queries.
// The content cache and the move prediction are in window_cache.cpp.
#include "windows/window_tracker.h"

#include <algorithm>
#include <utility>

#include "packet/packet_layout.h"

namespace panecast {

namespace {

uint32_t IdOf(HWND window) { return uint32_t(reinterpret_cast<uintptr_t>(window)); }

BOOL CALLBACK CollectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

HRGN EmptyRegion() { return CreateRectRgn(0, 0, 0, 0); }

// Empties `out` for a query that finds nothing.
bool NothingInto(HRGN out) {
  SetRectRgn(out, 0, 0, 0, 0);
  return false;
}

}  // namespace

WindowTracker::WindowTracker(TickSource ticks)
    : ticks_(std::move(ticks)),
      restored_(EmptyRegion()),
      above_(EmptyRegion()),
      shape_(EmptyRegion()),
      screen_(EmptyRegion()),
      walk_above_(EmptyRegion()),
      vis_(EmptyRegion()),
      area_(EmptyRegion()),
      was_vis_(EmptyRegion()) {}

WindowTracker::~WindowTracker() = default;

uint32_t WindowTracker::Now() const { return ticks_ ? ticks_() : GetTickCount(); }

void WindowTracker::Reset() {
  current_.Clear(0);
  previous_.Clear(0);
  has_previous_ = false;
  shared_processes_.clear();
  cache_.clear();
  SetRectRgn(restored_.get(), 0, 0, 0, 0);
}

void WindowTracker::SetSharedProcesses(const uint32_t* ids, size_t count) {
  shared_processes_.assign(ids, ids + (ids ? count : 0));
}

bool WindowTracker::SetCurrent(const WindowList& list) { return current_.CopyFrom(list); }

bool WindowTracker::KeepAsPrevious() {
  has_previous_ = previous_.CopyFrom(current_);
  return has_previous_;
}

bool WindowTracker::ListsEqual() const {
  return has_previous_ && panecast::ListsEqual(current_, previous_);
}

bool WindowTracker::ReadWindowShape(HWND window, const RECT& rect, uint32_t* rect_count) {
  *rect_count = 0;
  if (GetWindowRgn(window, shape_.get()) == ERROR) return true;  // rectangular window
  OffsetRgn(shape_.get(), rect.left, rect.top);
  SetRectRgn(screen_.get(), rect.left, rect.top, rect.right, rect.bottom);
  CombineRgn(shape_.get(), shape_.get(), screen_.get(), RGN_AND);
  size_t count = 0;
  const RECT* rects = region_rects_.Read(shape_.get(), &count);
  // A window region that leaves nothing of the window shows nothing and hides nothing;
  // stored without rectangles it would count as its whole rectangle.
  if (!rects || count == 0) return false;
  // More rectangles than a region record can count: keep the window as its rectangle, on
  // both sides alike.
  if (count > UINT16_MAX) return true;
  shape_rects_.resize(count);
  for (size_t i = 0; i < count; ++i)
    shape_rects_[i] = {rects[i].left, rects[i].top, rects[i].right, rects[i].bottom};
  *rect_count = count;
  return true;
}

bool WindowTracker::Enumerate() {
  current_.Clear(IdOf(GetForegroundWindow()));
  enumerated_.clear();
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&enumerated_));
  for (HWND window : enumerated_) {
    if (!IsWindowVisible(window)) continue;
    if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) continue;
    RECT rect;
    if (!GetWindowRect(window, &rect)) continue;
    uint32_t rect_count = 0;
    if (!ReadWindowShape(window, rect, &rect_count)) continue;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    WindowRecord r;
    r.window_id = IdOf(window);
    r.process_match = std::find(shared_processes_.begin(), shared_processes_.end(),
                                uint32_t(process)) != shared_processes_.end()
                          ? kProcessMatch
                          : 0;
    r.show_state = IsIconic(window) ? kShownMinimised : kShownNormal;
    r.left = rect.left;
    r.top = rect.top;
    r.width = rect.right - rect.left;
    r.height = rect.bottom - rect.top;
    if (!current_.Append(r, shape_rects_.data(), rect_count)) return false;
  }
  return true;
}

void WindowTracker::ShapeOf(const WindowRecord& r, HRGN dst) {
  if (r.shape_count == 0) {
    const ScreenRect rc = r.Rect();
    SetRectRgn(dst, rc.left, rc.top, rc.right, rc.bottom);
    return;
  }
  const size_t size = sizeof(RGNDATAHEADER) + size_t(r.shape_count) * sizeof(RECT);
  shape_data_.Clear();
  RGNDATA* data = reinterpret_cast<RGNDATA*>(shape_data_.Extend(size));
  if (!data) {
    SetRectRgn(dst, 0, 0, 0, 0);
    return;
  }
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = r.shape_count;
  data->rdh.nRgnSize = r.shape_count * sizeof(RECT);
  RECT* rects = reinterpret_cast<RECT*>(data->Buffer);
  RECT bound = {0, 0, 0, 0};
  for (uint32_t i = 0; i < r.shape_count; ++i) {
    const ScreenRect s = r.ShapeRectAt(i);
    rects[i] = {s.left, s.top, s.right, s.bottom};
    if (i == 0) bound = rects[i];
    bound.left = std::min(bound.left, LONG(s.left));
    bound.top = std::min(bound.top, LONG(s.top));
    bound.right = std::max(bound.right, LONG(s.right));
    bound.bottom = std::max(bound.bottom, LONG(s.bottom));
  }
  data->rdh.rcBound = bound;
  OwnedRegion built(ExtCreateRegion(nullptr, DWORD(size), data));
  if (built)
    CombineRgn(dst, built.get(), nullptr, RGN_COPY);
  else
    SetRectRgn(dst, 0, 0, 0, 0);
}

bool WindowTracker::WalkTo(uint32_t id, const WindowList& list, WindowRecord* found) {
  SetRectRgn(above_.get(), 0, 0, 0, 0);
  for (const WindowRecord& r : list) {
    if (r.window_id == id) {
      *found = r;
      return true;
    }
    ShapeOf(r, shape_.get());
    CombineRgn(above_.get(), above_.get(), shape_.get(), RGN_OR);
  }
  return false;
}

bool WindowTracker::ClipToScreen(HRGN region, int w, int h) {
  SetRectRgn(screen_.get(), 0, 0, w, h);
  return CombineRgn(region, region, screen_.get(), RGN_AND) > NULLREGION;
}

bool WindowTracker::VisibleRegion(uint32_t id, const WindowList& list, int w, int h, HRGN out) {
  WindowRecord r;
  if (!WalkTo(id, list, &r)) return NothingInto(out);
  ShapeOf(r, shape_.get());
  CombineRgn(out, shape_.get(), above_.get(), RGN_DIFF);
  return ClipToScreen(out, w, h);
}

bool WindowTracker::ClippedShape(uint32_t id, const WindowList& list, int w, int h, HRGN out) {
  WindowRecord r;
  if (!list.Find(id, &r)) return NothingInto(out);
  ShapeOf(r, out);
  return ClipToScreen(out, w, h);
}

bool WindowTracker::LiveVisibleRegion(uint32_t top, HWND window, const WindowList& list, int w,
                                      int h, HRGN out) {
  WindowRecord r;
  RECT rect;
  if (!WalkTo(top, list, &r) || !GetWindowRect(window, &rect))
    return NothingInto(out);
  SetRectRgn(out, rect.left, rect.top, rect.right, rect.bottom);
  if (GetWindowRgn(window, shape_.get()) != ERROR) {
    OffsetRgn(shape_.get(), rect.left, rect.top);
    CombineRgn(out, out, shape_.get(), RGN_AND);
  }
  CombineRgn(out, out, above_.get(), RGN_DIFF);
  return ClipToScreen(out, w, h);
}

uint32_t WindowTracker::WindowAt(int x, int y, const WindowList& list) const {
  return panecast::WindowAt(x, y, list);
}

bool WindowTracker::SharedArea(int w, int h, HRGN out) {
  SetRectRgn(out, 0, 0, 0, 0);
  SetRectRgn(above_.get(), 0, 0, 0, 0);
  for (const WindowRecord& r : current_) {
    ShapeOf(r, shape_.get());
    if (r.process_match) {
      CombineRgn(vis_.get(), shape_.get(), above_.get(), RGN_DIFF);
      CombineRgn(out, out, vis_.get(), RGN_OR);
    }
    CombineRgn(above_.get(), above_.get(), shape_.get(), RGN_OR);
  }
  return ClipToScreen(out, w, h);
}

void WindowTracker::WriteWindowListSection(PacketWriter& writer) {
  section_writer_.WriteWindowList(current_, previous(), writer);
}

void WindowTracker::WriteWindowCacheSection(PacketWriter& writer) {
  section_writer_.WriteWindowCache(current_, writer);
}

bool WindowTracker::RebuildCurrent(const SectionSpan& window_list_section) {
  return section_reader_.Rebuild(window_list_section, previous(), &current_);
}

bool WindowTracker::ApplyCacheSection(const SectionSpan& window_cache_section) {
  return section_reader_.ApplyCacheSection(window_cache_section, &current_);
}

}  // namespace panecast
