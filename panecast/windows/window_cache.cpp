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
// Windows larger than this on either side are not cached, on both sides alike, so that a
// window size from the network cannot ask for an unbounded bitmap.
constexpr int32_t kMaxCachedSide = 16384;

void Blit(HDC dst, int dst_x, int dst_y, const RECT& rc, HDC src, int src_x, int src_y) {
  BitBlt(dst, dst_x, dst_y, rc.right - rc.left, rc.bottom - rc.top, src, src_x, src_y, SRCCOPY);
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

void WindowTracker::PredictMoves(HDC picture, int w, int h) {
  SetRectRgn(restored_.get(), 0, 0, 0, 0);
  if (backup_.width() != w || backup_.height() != h) backup_.ReplaceBitmap(picture, w, h);
  // Without a backup the prediction could not be undone, so nothing is predicted.
  if (!has_previous_ || !backup_.has_bitmap()) return;

  previous_index_.Build(previous_);
  cache_index_.Clear();
  for (size_t i = 0; i < cache_.size(); ++i) cache_index_.Add(cache_[i].window_id, i);
  cache_index_.Sort();

  SetRectRgn(walk_above_.get(), 0, 0, 0, 0);
  for (const WindowRecord& r : current_) {
    // area_ = the visible part of r; walk_above_ gathers the shapes passed.
    ShapeOf(r, vis_.get());
    CombineRgn(area_.get(), vis_.get(), walk_above_.get(), RGN_DIFF);
    CombineRgn(walk_above_.get(), walk_above_.get(), vis_.get(), RGN_OR);

    const WindowIdIndex::Slot* held = previous_index_.Find(r.window_id);
    WindowRecord s;
    if (!held || !previous_.RecordAt(held->ref, &s)) continue;
    if (!ClipToScreen(area_.get(), w, h)) continue;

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
      VisibleRegion(s.window_id, previous_, w, h, was_vis_.get());
      if (CombineRgn(area_.get(), area_.get(), was_vis_.get(), RGN_DIFF) <= NULLREGION) continue;
    }

    const WindowIdIndex::Slot* cached = cache_index_.Find(r.window_id);
    if (!cached) continue;
    const CacheEntry& entry = cache_[cached->ref];
    const MemoryPicture& source = entry.slots[slot].picture;
    if (entry.width != r.width || entry.height != r.height || !source.has_bitmap()) continue;
    size_t count = 0;
    const RECT* rects = region_rects_.Read(area_.get(), &count);
    for (DWORD i = 0; i < count; ++i) {
      const RECT& rc = rects[i];
      Blit(backup_.dc(), rc.left, rc.top, rc, picture, rc.left, rc.top);
      Blit(picture, rc.left, rc.top, rc, source.dc(), rc.left - r.left, rc.top - r.top);
    }
    CombineRgn(restored_.get(), restored_.get(), area_.get(), RGN_OR);
  }
}

void WindowTracker::UndoPrediction(HDC picture) {
  size_t count = 0;
  const RECT* rects = region_rects_.Read(restored_.get(), &count);
  for (DWORD i = 0; i < count; ++i)
    Blit(picture, rects[i].left, rects[i].top, rects[i], backup_.dc(), rects[i].left,
         rects[i].top);
  SetRectRgn(restored_.get(), 0, 0, 0, 0);
}

void WindowTracker::PredictedRegion(HRGN out) const {
  CombineRgn(out, restored_.get(), nullptr, RGN_COPY);
}

void WindowTracker::UpdateCache(HDC picture, HRGN changed, int w, int h, TrackerSide side) {
  const bool presenter = side == TrackerSide::kPresenter;
  cache_index_.Clear();
  for (size_t i = 0; i < cache_.size(); ++i) {
    cache_[i].seen = false;
    cache_index_.Add(cache_[i].window_id, i);
  }
  cache_index_.Sort();

  SetRectRgn(walk_above_.get(), 0, 0, 0, 0);
  for (const WindowRecord& r : current_) {
    ShapeOf(r, vis_.get());
    CombineRgn(area_.get(), vis_.get(), walk_above_.get(), RGN_DIFF);
    CombineRgn(walk_above_.get(), walk_above_.get(), vis_.get(), RGN_OR);

    CacheEntry& entry = *FindOrAddEntry(r.window_id);
    entry.seen = true;
    const int slot = SlotOf(r, current_);
    CacheEntry::Slot& cached = entry.slots[slot];

    if (!r.minimised() && cached.picture.EnsureDc(picture)) {
      const bool resized = r.width != entry.width || r.height != entry.height;
      if (resized || !cached.picture.has_bitmap()) {
        // The other slot's picture shows the window at its old size: painting it at the
        // new size would predict wrong pixels, so it goes too.
        if (resized) entry.slots[1 - slot].picture.DropBitmap();
        entry.width = r.width;
        entry.height = r.height;
        if (r.width <= kMaxCachedSide && r.height <= kMaxCachedSide)
          cached.picture.ReplaceBitmap(picture, r.width, r.height);
        else
          cached.picture.DropBitmap();
      }

      ClipToScreen(area_.get(), w, h);
      uint8_t action = r.cache_action;
      if (presenter) {
        // After a copy only the changed part needs copying; after a skipped visit the
        // whole visible part does.
        action = cached.last_visit == cached.last_copy ? kCacheChangedPart : kCacheWholeVisible;
        current_.SetCacheAction(r, action);
      }
      if (action == kCacheChangedPart) {
        if (changed)
          CombineRgn(area_.get(), area_.get(), changed, RGN_AND);
        else
          SetRectRgn(area_.get(), 0, 0, 0, 0);
      }
      size_t count = 0;
      const RECT* rects = region_rects_.Read(area_.get(), &count);
      if (count > 0) {
        const uint32_t now = Now();
        const bool copy = presenter ? now - cached.last_visit >= kRevisitAfter ||
                                          now - cached.last_copy >= kRecopyAfter
                                    : action != 0;
        cached.last_visit = now;
        if (copy) {
          cached.last_copy = now;
          if (cached.picture.has_bitmap())
            for (DWORD i = 0; i < count; ++i)
              Blit(cached.picture.dc(), rects[i].left - r.left, rects[i].top - r.top, rects[i],
                   picture, rects[i].left, rects[i].top);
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
}

}  // namespace panecast
