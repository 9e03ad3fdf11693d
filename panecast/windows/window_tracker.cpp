// The tracker's lists and the region queries. The content cache and the move prediction
// are in window_cache.cpp; what asks the system about live windows in
// window_enumeration.cpp.
#include "windows/window_tracker.h"

#include <utility>

namespace panecast {

WindowTracker::WindowTracker(TickSource ticks) : ticks_(std::move(ticks)) {}

WindowTracker::~WindowTracker() = default;

// With has_previous_ false, previous() returns null, so the next window-list section carries
// region records for every window.
void WindowTracker::Reset() {
  current_.Clear(0);
  previous_.Clear(0);
  has_previous_ = false;
  shared_processes_.clear();
  cache_.clear();
  restored_.Clear();
}

void WindowTracker::SetSharedProcesses(const uint32_t* ids, size_t count) {
  // A null ids pointer gives an empty list, whatever count says.
  shared_processes_.assign(ids, ids + (ids ? count : 0));
}

bool WindowTracker::SetCurrent(const WindowList& list) { return current_.CopyFrom(list); }

bool WindowTracker::KeepAsPrevious() {
  // has_previous_ follows the copy's success. After a failed copy, previous() is null and the next
  // section is written in full.
  has_previous_ = previous_.CopyFrom(current_);
  return has_previous_;
}

bool WindowTracker::ListsEqual() const {
  return has_previous_ && panecast::ListsEqual(current_, previous_);
}

// shape_rects_ is scratch space, reused so that repeated queries do not allocate.
void WindowTracker::ShapeOf(const WindowRecord& r, ScreenRegion* dst) {
  if (r.shape_count == 0) {
    dst->SetRect(r.Rect());
    return;
  }
  shape_rects_.resize(r.shape_count);
  for (uint32_t i = 0; i < r.shape_count; ++i) shape_rects_[i] = r.ShapeRectAt(i);
  dst->SetRects(shape_rects_.data(), shape_rects_.size());
}

// When id is not found, above_ holds the union of every shape in the list. The found window's own
// shape is never added.
bool WindowTracker::WalkTo(uint32_t id, const WindowList& list, WindowRecord* found) {
  above_.Clear();
  for (const WindowRecord& r : list) {
    if (r.window_id == id) {
      *found = r;
      return true;
    }
    ShapeOf(r, &shape_);
    above_.Unite(shape_);
  }
  return false;
}

bool WindowTracker::VisibleRegion(uint32_t id, const WindowList& list, int w, int h,
                                  ScreenRegion* out) {
  WindowRecord r;
  if (!WalkTo(id, list, &r)) {
    out->Clear();
    return false;
  }
  ShapeOf(r, out);
  // Uses the above_ that WalkTo just built, so it must directly follow WalkTo.
  out->Subtract(above_);
  return ClipToScreen(out, w, h);
}

bool WindowTracker::ClippedShape(uint32_t id, const WindowList& list, int w, int h,
                                 ScreenRegion* out) {
  WindowRecord r;
  // Find, not WalkTo, because no windows above are removed from the shape.
  if (!list.Find(id, &r)) {
    out->Clear();
    return false;
  }
  ShapeOf(r, out);
  return ClipToScreen(out, w, h);
}

uint32_t WindowTracker::WindowAt(int x, int y, const WindowList& list) const {
  return panecast::WindowAt(x, y, list);
}

// A single pass from top to bottom. Each shared window adds its shape minus everything above it,
// and then every window, shared or not, joins above_. A shared window under an unshared one
// therefore loses the overlap.
bool WindowTracker::SharedArea(int w, int h, ScreenRegion* out) {
  out->Clear();
  above_.Clear();
  for (const WindowRecord& r : current_) {
    ShapeOf(r, &shape_);
    if (r.process_match) {
      vis_.CopyFrom(shape_);
      vis_.Subtract(above_);
      out->Unite(vis_);
    }
    above_.Unite(shape_);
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
  // current_ and previous_ are separate lists, so Rebuild's requirement that out differ from
  // previous always holds here.
  return section_reader_.Rebuild(window_list_section, previous(), &current_);
}

bool WindowTracker::ApplyCacheSection(const SectionSpan& window_cache_section) {
  return section_reader_.ApplyCacheSection(window_cache_section, &current_);
}

}  // namespace panecast
