// The window content cache and move prediction. Presenter and attendee run this same code
// on equal window lists and equal pictures, so whatever one side paints from its cache the
// other paints too.
#include <algorithm>

#include "packet/packet_layout.h"
#include "windows/window_tracker.h"

namespace panecast {

namespace {

// A cache picture is refreshed when its slot was last visited this long ago, or last
// copied this long ago, in milliseconds.
constexpr uint32_t kRevisitAfter = 2000;
constexpr uint32_t kRecopyAfter = 10000;
// All cache pictures together hold at most this many screens' worth of pixels, and never
// more than kMaxCachedPixels, on both sides alike, so that window lists from the network
// cannot ask for unbounded memory. A window whose picture would pass the budget is not
// cached, and so not predicted: its changes come as tiles.
constexpr uint64_t kCacheScreens = 16;
constexpr uint64_t kMaxCachedPixels = uint64_t(64) << 20;

uint64_t PixelsOf(const CacheEntry::Slot& slot) {
  return slot.picture ? uint64_t(slot.picture->width()) * uint64_t(slot.picture->height()) : 0;
}

// True when the lists hold the same windows in the same order, places, sizes, shapes and
// show states, with the same foreground window: then nothing moved, was restored,
// changed slot or was uncovered, and there is nothing to predict.
bool SameLayout(const WindowList& a, const WindowList& b) {
  if (!ListsEqual(a, b)) return false;
  for (WindowList::Iterator i = a.begin(), j = b.begin(); i != a.end() && j != b.end(); ++i, ++j)
    if (i->show_state != j->show_state) return false;
  return true;
}

}  // namespace

CacheEntry* WindowTracker::FindOrAddEntry(uint32_t id) {
  if (const WindowIdIndex::Slot* slot = cache_index_.Find(id)) return &cache_[slot->ref];
  // Not indexed: a window new to the cache (appended entries are not in the index, so a
  // window listed twice gets a second entry, dropped by the next update).
  cache_.emplace_back();
  cache_.back().window_id = id;
  return &cache_.back();
}

void WindowTracker::PredictMoves(Picture& picture, int w, int h, TrackerSide side) {
  restored_.Clear();
  const bool keep_backup = side == TrackerSide::kPresenter;
  if (keep_backup && (!backup_ || backup_->width() != w || backup_->height() != h))
    backup_ = picture.MakeCompanion(w, h, true);
  // Without a backup the presenter still predicts, as the attendees will; only an undo
  // is then out of reach (UndoPrediction says so).
  if (!has_previous_ || SameLayout(current_, previous_)) return;

  previous_index_.Build(previous_);
  cache_index_.Clear();
  for (size_t i = 0; i < cache_.size(); ++i) cache_index_.Add(cache_[i].window_id, i);
  cache_index_.Sort();

  walk_above_.Clear();
  for (const WindowRecord& r : current_) {
    // area_ = the visible part of r; walk_above_ gathers the shapes passed.
    ShapeOf(r, &vis_);
    area_.CopyFrom(vis_);
    area_.Subtract(walk_above_);
    walk_above_.Unite(vis_);

    const WindowIdIndex::Slot* held = previous_index_.Find(r.window_id);
    WindowRecord s;
    if (!held || !previous_.RecordAt(held->ref, &s)) continue;
    if (!ClipToScreen(&area_, w, h)) continue;

    // Which part of the visible window to paint from the cache.
    const int slot = SlotOf(r, current_);
    bool whole_visible_part = false;
    if (s.minimised() && r.show_state == kShownNormal) {
      whole_visible_part = true;  // restored from the taskbar
    } else if (r.width != s.width) {
      continue;
    } else if (r.height == s.height &&
               (r.left != s.left || r.top != s.top || slot != SlotOf(s, previous_))) {
      whole_visible_part = true;  // moved, or activated / deactivated
    } else if (r.height != s.height) {
      continue;
    }
    if (!whole_visible_part) {
      // Same place, size and slot: only what has just been uncovered.
      VisibleRegion(s.window_id, previous_, w, h, &was_vis_);
      if (!area_.Subtract(was_vis_)) continue;
    }

    const WindowIdIndex::Slot* cached = cache_index_.Find(r.window_id);
    if (!cached) continue;
    CacheEntry& entry = cache_[cached->ref];
    CacheEntry::Slot& source = entry.slots[slot];
    if (entry.width != r.width || entry.height != r.height || !source.picture) continue;
    CompleteForReading(source, picture);
    for (const ScreenRect& rc : area_) {
      if (keep_backup && backup_) backup_->Copy(rc, picture, rc.left, rc.top);
      TakeCachedPixelsUnder(picture, rc);
      picture.Copy(rc, *source.picture, rc.left - r.left, rc.top - r.top);
    }
    restored_.Unite(area_);
  }
}

bool WindowTracker::UndoPrediction(Picture& picture) {
  const bool undone = backup_ || restored_.empty();
  if (backup_)
    for (const ScreenRect& rc : restored_) picture.Copy(rc, *backup_, rc.left, rc.top);
  restored_.Clear();
  return undone;
}

void WindowTracker::TakeUntaken(CacheEntry::Slot& slot, Picture& picture,
                                const ScreenRect* area) {
  if (slot.untaken.empty()) return;
  if (area) {
    // Rows first: most slots lie wholly above or below the area.
    if (slot.untaken.begin()->top >= area->bottom || (slot.untaken.end() - 1)->bottom <= area->top)
      return;
    taking_.CopyFrom(slot.untaken);
    if (!taking_.IntersectRect(*area)) return;
  }
  const ScreenRegion& taken = area ? taking_ : slot.untaken;
  taken_rects_.clear();
  for (const ScreenRect& rc : taken)
    taken_rects_.push_back({rc.left - slot.taken_left, rc.top - slot.taken_top,
                            rc.right - slot.taken_left, rc.bottom - slot.taken_top});
  if (slot.picture)
    for (size_t i = 0; i < taken_rects_.size(); ++i)
      slot.picture->Copy(taken_rects_[i], picture, taken[i].left, taken[i].top);
  if (!slot.unset.empty()) {
    // Moved together, the rectangles keep their band form.
    taken_here_.SetRects(taken_rects_.data(), taken_rects_.size());
    slot.unset.Subtract(taken_here_);
  }
  if (area)
    slot.untaken.Subtract(taking_);
  else
    slot.untaken.Clear();
}

void WindowTracker::CompleteForReading(CacheEntry::Slot& slot, Picture& picture) {
  TakeUntaken(slot, picture, nullptr);
  if (slot.picture)
    for (const ScreenRect& rc : slot.unset) slot.picture->Clear(rc);
  slot.unset.Clear();
}

void WindowTracker::TakeCachedPixelsUnder(Picture& picture, const ScreenRect& area) {
  for (CacheEntry& entry : cache_)
    for (CacheEntry::Slot& slot : entry.slots) TakeUntaken(slot, picture, &area);
}

bool WindowTracker::UpdateCache(Picture& picture, const ScreenRegion& changed, int w, int h,
                                TrackerSide side) {
  const bool presenter = side == TrackerSide::kPresenter;
  bool pictures_made = true;
  const uint64_t budget = std::min(kCacheScreens * uint64_t(w) * uint64_t(h), kMaxCachedPixels);
  uint64_t cache_pixels = 0;
  cache_index_.Clear();
  for (size_t i = 0; i < cache_.size(); ++i) {
    cache_[i].seen = false;
    cache_index_.Add(cache_[i].window_id, i);
    cache_pixels += PixelsOf(cache_[i].slots[0]) + PixelsOf(cache_[i].slots[1]);
  }
  cache_index_.Sort();

  walk_above_.Clear();
  for (const WindowRecord& r : current_) {
    ShapeOf(r, &vis_);
    area_.CopyFrom(vis_);
    area_.Subtract(walk_above_);
    walk_above_.Unite(vis_);

    CacheEntry& entry = *FindOrAddEntry(r.window_id);
    entry.seen = true;
    const int slot = SlotOf(r, current_);
    CacheEntry::Slot& cached = entry.slots[slot];

    if (!r.minimised()) {
      const bool resized = r.width != entry.width || r.height != entry.height;
      if (resized || !cached.picture) {
        // The other slot's picture shows the window at its old size: painting it at the
        // new size would predict wrong pixels, so it goes too.
        if (resized) {
          cache_pixels -= PixelsOf(entry.slots[1 - slot]);
          entry.slots[1 - slot].picture.reset();
          entry.slots[1 - slot].untaken.Clear();
          entry.slots[1 - slot].unset.Clear();
        }
        entry.width = r.width;
        entry.height = r.height;
        cache_pixels -= PixelsOf(cached);
        cached.picture.reset();
        cached.untaken.Clear();
        cached.unset.Clear();
        const uint64_t pixels = uint64_t(std::max(r.width, 0)) * uint64_t(std::max(r.height, 0));
        if (cache_pixels + pixels <= budget) {
          // The attendee takes most of a picture only when due, if ever: it is left
          // uncleared, and cleared where nothing wrote it when it is first read.
          cached.picture = picture.MakeCompanion(r.width, r.height, presenter);
          pictures_made &= cached.picture != nullptr;
          cache_pixels += PixelsOf(cached);
          if (cached.picture && !presenter) cached.unset.SetRect({0, 0, r.width, r.height});
        }
      }

      ClipToScreen(&area_, w, h);
      uint8_t action = r.cache_action;
      if (presenter) {
        // After a copy only the changed part needs copying; after a skipped visit the
        // whole visible part does.
        action = cached.last_visit == cached.last_copy ? kCacheChangedPart : kCacheWholeVisible;
        current_.SetCacheAction(r, action);
      }
      if (action == kCacheChangedPart) area_.Intersect(changed);
      if (!area_.empty()) {
        const uint32_t now = Now();
        const bool copy = presenter ? now - cached.last_visit >= kRevisitAfter ||
                                          now - cached.last_copy >= kRecopyAfter
                                    : action != 0;
        cached.last_visit = now;
        if (copy) {
          cached.last_copy = now;
          if (cached.picture && presenter) {
            for (const ScreenRect& rc : area_)
              cached.picture->Copy({rc.left - r.left, rc.top - r.top, rc.right - r.left,
                                    rc.bottom - r.top},
                                   picture, rc.left, rc.top);
          } else if (cached.picture) {
            // Pixels taken where the window stood before go over first: the new ones
            // are counted from where it stands now.
            if (cached.taken_left != r.left || cached.taken_top != r.top)
              TakeUntaken(cached, picture, nullptr);
            cached.untaken.Unite(area_);
            cached.taken_left = r.left;
            cached.taken_top = r.top;
          }
        } else {
          current_.SetCacheAction(r, 0);
        }
      }
    }
    if (!presenter) current_.SetCacheAction(r, 0);
  }

  cache_.erase(std::remove_if(cache_.begin(), cache_.end(),
                              [](const CacheEntry& e) { return !e.seen; }),
               cache_.end());
  return pictures_made;
}

}  // namespace panecast
