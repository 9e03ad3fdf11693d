// WindowTracker: the screen's top-level windows as the presenter and every attendee hold
// them, the region queries built on them, and the window content cache with the move
// prediction that both sides run identically on their own picture of the screen.
//
// The picture is one the caller owns (the presenter's reference image, the attendee's
// composition surface); cache and backup pictures are made as its companions. Regions are
// returned into a region the caller owns. W and H are the screen's size.
//
// All of it is portable but Enumerate and LiveVisibleRegion, which ask the system about
// live windows and exist in the Windows build only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "packet/packet_reader.h"
#include "packet/packet_writer.h"
#include "windows/picture.h"
#include "windows/screen_region.h"
#include "windows/window_id_index.h"
#include "windows/window_list.h"
#include "windows/window_sections.h"

namespace panecast {

// The cached content of one window: slot 0 as it looks while it is the foreground
// window, slot 1 while it is not.
struct CacheEntry {
  struct Slot {
    std::unique_ptr<Picture> picture;  // null until made, or when it could not be had
    uint32_t last_copy = 0;   // tick when the picture was last written
    uint32_t last_visit = 0;  // tick when the presenter last considered writing it
    // Attendee: screen pixels that belong in the picture but are still only on the
    // screen's picture, where the window stood at (taken_left, taken_top). They are
    // copied over before the screen's picture changes there or the slot is read, so a
    // frame's copy costs nothing until then, and nothing at all for what stays put.
    ScreenRegion untaken;
    int32_t taken_left = 0;
    int32_t taken_top = 0;
    // Attendee: the picture's pixels (its own coordinates) nothing has written yet. The
    // picture is not cleared when made; they are cleared when it is first read.
    ScreenRegion unset;
  };
  uint32_t window_id = 0;
  bool seen = false;
  int32_t width = 0;
  int32_t height = 0;
  Slot slots[2];
};

enum class TrackerSide { kPresenter, kAttendee };

class WindowTracker {
 public:
  using TickSource = std::function<uint32_t()>;

  // `ticks` gives milliseconds for the presenter's cache rules; the attendee's side
  // follows the packets and never asks.
  explicit WindowTracker(TickSource ticks = TickSource());
  virtual ~WindowTracker();
  WindowTracker(const WindowTracker&) = delete;
  WindowTracker& operator=(const WindowTracker&) = delete;

  // Empties both lists, the shared processes and the content cache.
  void Reset();
  void SetSharedProcesses(const uint32_t* ids, size_t count);

  // Windows build: takes the current list from the system: visible top-level windows in
  // Z order, leaving out WS_EX_TRANSPARENT windows and those whose rectangle cannot be read.
  // False when the list cannot be taken whole: memory ran out, or a window's region could
  // not be read.
  bool Enumerate();
  // Makes a copy of `list` the current list.
  bool SetCurrent(const WindowList& list);
  // Makes a copy of the current list the previous list (the list the attendees hold).
  bool KeepAsPrevious();
  // False when there is no previous list.
  bool ListsEqual() const;

  const WindowList& current() const { return current_; }
  // The previous list, or null after a reset.
  const WindowList* previous() const { return has_previous_ ? &previous_ : nullptr; }

  // Region queries. Each sets `out` and returns true when it is not empty.
  // The shape of `id` minus the shapes of all windows above it, within (0, 0, W, H).
  bool VisibleRegion(uint32_t id, const WindowList& list, int w, int h, ScreenRegion* out);
  // The shape of `id` within (0, 0, W, H), nothing removed.
  bool ClippedShape(uint32_t id, const WindowList& list, int w, int h, ScreenRegion* out);
  // Windows build: as VisibleRegion at the place of `top` in `list`, but with the live
  // shape of window `window` (its rectangle and window region now) in place of the
  // record's shape.
  bool LiveVisibleRegion(uint32_t top, uint32_t window, const WindowList& list, int w, int h,
                         ScreenRegion* out);
  // The topmost window of `list` whose shape contains the point, or 0.
  uint32_t WindowAt(int x, int y, const WindowList& list) const;
  // The union of the visible regions of the current list's windows whose process is shared.
  bool SharedArea(int w, int h, ScreenRegion* out);

  // Packet sections. The window list goes with region records for every window after a
  // reset, and otherwise for those the previous list does not already describe.
  void WriteWindowListSection(PacketWriter& writer);
  void WriteWindowCacheSection(PacketWriter& writer);
  // Attendee: rebuilds the current list from a received section and the previous list.
  bool RebuildCurrent(const SectionSpan& window_list_section);
  // Attendee: takes every current record's cache action from a received section.
  bool ApplyCacheSection(const SectionSpan& window_cache_section);

  // Move prediction: paints cached pictures of windows that moved, were restored, changed
  // slot or were uncovered into `picture`. The presenter's side keeps what they covered
  // for UndoPrediction; an attendee never takes a frame back, so its side does not.
  void PredictMoves(Picture& picture, int w, int h, TrackerSide side);
  // Presenter: puts back what the last prediction painted over. False when that cannot
  // be done: the backup picture could not be had, and `picture` keeps the prediction.
  bool UndoPrediction(Picture& picture);
  // The area the last prediction painted.
  const ScreenRegion& predicted() const { return restored_; }
  // Refreshes the cache pictures from `picture` after a frame's tiles were applied.
  // Presenter: decides each window's cache action and copies at once; attendee: follows
  // the actions set by ApplyCacheSection and clears them, and notes what to copy, which
  // is taken only when due (TakeCachedPixelsUnder, PredictMoves). False when a cache
  // picture within the budget could not be made: the other side, which makes it, would
  // then predict what this side cannot.
  bool UpdateCache(Picture& picture, const ScreenRegion& changed, int w, int h,
                   TrackerSide side);
  // Attendee: copies into the cache pictures what they have yet to take from `area` of
  // `picture`; called before painting there by other means than PredictMoves.
  void TakeCachedPixelsUnder(Picture& picture, const ScreenRect& area);

 private:
  // Sets `dst` to the shape of `r` (its rectangles, or its rectangle).
  void ShapeOf(const WindowRecord& r, ScreenRegion* dst);
  // Walks `list` from the top to `id`, leaving in above_ the union of the shapes passed.
  bool WalkTo(uint32_t id, const WindowList& list, WindowRecord* found);
  static bool ClipToScreen(ScreenRegion* region, int w, int h) {
    return region->IntersectRect({0, 0, w, h});
  }
  CacheEntry* FindOrAddEntry(uint32_t id);
  int SlotOf(const WindowRecord& r, const WindowList& list) const {
    return r.window_id == list.foreground() ? 0 : 1;
  }
  uint32_t Now() const { return ticks_ ? ticks_() : 0; }
  // Copies the slot's untaken pixels from `picture`, those within `area` when given.
  void TakeUntaken(CacheEntry::Slot& slot, Picture& picture, const ScreenRect* area);
  // Makes the slot's picture whole for reading: what it has yet to take, taken, and what
  // nothing wrote, black.
  void CompleteForReading(CacheEntry::Slot& slot, Picture& picture);

  TickSource ticks_;
  WindowList current_;
  WindowList previous_;
  bool has_previous_ = false;
  std::vector<uint32_t> shared_processes_;
  WindowSectionWriter section_writer_;
  WindowSectionReader section_reader_;

  std::vector<CacheEntry> cache_;
  WindowIdIndex cache_index_;
  WindowIdIndex previous_index_;
  std::unique_ptr<Picture> backup_;
  ScreenRegion restored_;

  // Scratch, reused by every call.
  std::vector<uint32_t> enumerated_;
  std::vector<ScreenRect> shape_rects_;
  ScreenRegion above_, shape_;                   // queries
  ScreenRegion walk_above_, vis_, area_, was_vis_;  // prediction and cache walks
  ScreenRegion taking_, taken_here_;                // TakeUntaken
  std::vector<ScreenRect> taken_rects_;
};

}  // namespace panecast
