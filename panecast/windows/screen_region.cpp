/*
 * Builds and combines band-form rectangle lists. SetRects sorts loose rectangles and sweeps down
 * the rows, while Combine walks two band lists slab by slab. Both write through BandWriter, which
 * joins touching spans and folds a band into an identical one just above. Both build into scratch_
 * before swapping it into rects_.
 */
#include "windows/screen_region.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace panecast {

namespace {

// Appends bands to a rectangle list, merging a band into the one above it when that one
// ends where the new one starts and holds the same spans.
class BandWriter {
 public:
  explicit BandWriter(std::vector<ScreenRect>& out) : out_(out) { out_.clear(); }

  void Begin(int32_t top, int32_t bottom) {
    top_ = top;
    bottom_ = bottom;
    start_ = out_.size();
  }
  // Spans come left to right; one that touches the span before it extends it.
  void Span(int32_t left, int32_t right) {
    if (left >= right) return;
    // Only a span of the current band may grow; >= merges touching spans too, so [0,5) then [5,8)
    // give [0,8).
    if (out_.size() > start_ && out_.back().right >= left) {
      out_.back().right = std::max(out_.back().right, right);
      return;
    }
    out_.push_back({left, top_, right, bottom_});
  }
  void End() {
    const size_t count = out_.size() - start_;
    if (count == 0) return;
    // The previous band sits just before start_, so start_ - previous_ is its span count; folding
    // also needs it to end on this band's top row.
    if (has_previous_ && out_[previous_].bottom == top_ && start_ - previous_ == count) {
      bool same = true;
      for (size_t i = 0; i < count && same; ++i)
        same = out_[previous_ + i].left == out_[start_ + i].left &&
               out_[previous_ + i].right == out_[start_ + i].right;
      if (same) {
        for (size_t i = 0; i < count; ++i) out_[previous_ + i].bottom = bottom_;
        // The band above now reaches down to bottom_, so the new band's rectangles are dropped.
        out_.resize(start_);
        return;
      }
    }
    previous_ = start_;
    has_previous_ = true;
  }

 private:
  std::vector<ScreenRect>& out_;
  int32_t top_ = 0, bottom_ = 0;
  size_t start_ = 0;
  size_t previous_ = 0;
  bool has_previous_ = false;
};

// One past the last rectangle of the band that starts at `i`.
size_t BandEnd(const ScreenRect* rects, size_t count, size_t i) {
  // Rectangles of a band share their top and lie together, so the band ends at the first different
  // top.
  size_t j = i;
  while (j < count && rects[j].top == rects[i].top) ++j;
  return j;
}

template <typename Keep>
void MergeSpans(const ScreenRect* a, size_t na, const ScreenRect* b, size_t nb, Keep keep,
                BandWriter& out) {
  // Sweeps the edges of both span lists left to right, toggling in_a and in_b, with equal edges
  // toggling both in one step. A span opens where keep turns true and is written where it turns
  // false; for example, a = [0,10) and b = [5,15) under intersection give the single span [5,10).
  size_t i = 0, j = 0;
  bool in_a = false, in_b = false, on = false;
  int32_t start = 0;
  while (i < na || j < nb) {
    const int32_t xa = i < na ? (in_a ? a[i].right : a[i].left) : INT32_MAX;
    const int32_t xb = j < nb ? (in_b ? b[j].right : b[j].left) : INT32_MAX;
    const int32_t x = std::min(xa, xb);
    if (xa == x) {
      if (in_a) ++i;
      in_a = !in_a;
    }
    if (xb == x) {
      if (in_b) ++j;
      in_b = !in_b;
    }
    const bool now = keep(in_a, in_b);
    if (now == on) continue;
    if (now)
      start = x;
    else
      out.Span(start, x);
    on = now;
  }
}

// Walks the bands of both operands from the top, cutting them into slabs of rows where
// neither changes, and keeps in each slab the spans `keep` says.
template <typename Keep>
void CombineBands(const ScreenRect* a, size_t na, const ScreenRect* b, size_t nb, Keep keep,
                  std::vector<ScreenRect>& result) {
  BandWriter out(result);
  size_t ia = 0, ib = 0;
  // y is the first row not yet written; a band's top is raised to it so a partly used band resumes
  // there.
  int32_t y = INT32_MIN;
  while (ia < na || ib < nb) {
    const bool has_a = ia < na, has_b = ib < nb;
    // Stops once nothing left can be kept: for intersection when either list ends, for subtraction
    // when the first one does.
    if (!keep(has_a, has_b) && !keep(has_a, false) && !keep(false, has_b)) break;
    const size_t ja = has_a ? BandEnd(a, na, ia) : ia;
    const size_t jb = has_b ? BandEnd(b, nb, ib) : ib;
    const int32_t ta = has_a ? std::max(a[ia].top, y) : INT32_MAX;
    const int32_t tb = has_b ? std::max(b[ib].top, y) : INT32_MAX;
    const int32_t y0 = std::min(ta, tb);
    const bool in_a = has_a && ta == y0, in_b = has_b && tb == y0;
    // The slab ends at the first row where either list changes. Example: an a band on rows 0-10
    // and a b band on rows 4-6 give slabs 0-4 (a only), 4-6 (both) and 6-10 (a only).
    int32_t y1 = INT32_MAX;
    if (has_a) y1 = std::min(y1, in_a ? a[ia].bottom : ta);
    if (has_b) y1 = std::min(y1, in_b ? b[ib].bottom : tb);
    out.Begin(y0, y1);
    // A band not in the slab passes no spans, so that operand counts as empty on these rows.
    MergeSpans(a + ia, in_a ? ja - ia : 0, b + ib, in_b ? jb - ib : 0, keep, out);
    out.End();
    y = y1;
    // A band is used up only when a slab has reached its bottom.
    if (in_a && a[ia].bottom == y1) ia = ja;
    if (in_b && b[ib].bottom == y1) ib = jb;
  }
}

}  // namespace

// True when rebuilding would give the same list: non-empty rectangles, one top and bottom per
// band, spans apart left to right, bands in order without overlap, and touching bands different.
bool ScreenRegion::InBandForm(const ScreenRect* r, size_t count) {
  size_t band = 0;  // first rectangle of the band before the current one
  bool has_band = false;
  for (size_t i = 0; i < count;) {
    const size_t end = BandEnd(r, count, i);
    for (size_t k = i; k < end; ++k) {
      if (r[k].empty() || r[k].bottom != r[i].bottom) return false;
      if (k > i && r[k].left <= r[k - 1].right) return false;
    }
    if (has_band) {
      if (r[band].bottom > r[i].top) return false;
      // Touching bands with the same spans would have been one band.
      if (r[band].bottom == r[i].top && i - band == end - i) {
        bool same = true;
        for (size_t k = 0; k < end - i && same; ++k)
          same = r[band + k].left == r[i + k].left && r[band + k].right == r[i + k].right;
        if (same) return false;
      }
    }
    band = i;
    has_band = true;
    i = end;
  }
  return true;
}

void ScreenRegion::SetRect(const ScreenRect& rect) {
  rects_.clear();
  if (!rect.empty()) rects_.push_back(rect);
}

void ScreenRegion::CopyFrom(const ScreenRegion& other) {
  if (&other != this) rects_.assign(other.rects_.begin(), other.rects_.end());
}

void ScreenRegion::SetRects(const ScreenRect* rects, size_t count) {
  if (InBandForm(rects, count)) {
    rects_.assign(rects, rects + count);
    return;
  }
  pending_.clear();
  for (size_t i = 0; i < count; ++i)
    if (!rects[i].empty()) pending_.push_back(rects[i]);
  std::sort(pending_.begin(), pending_.end(),
            [](const ScreenRect& a, const ScreenRect& b) { return a.top < b.top; });

  // A sweep down the rows: in each slab where no rectangle starts or ends, the spans are
  // the merged extents of the rectangles crossing it.
  BandWriter out(scratch_);
  active_.clear();
  size_t next = 0;
  int32_t y = 0;
  while (next < pending_.size() || !active_.empty()) {
    // With nothing active the sweep jumps to the next top, so empty rows give no band.
    if (active_.empty()) y = pending_[next].top;
    while (next < pending_.size() && pending_[next].top <= y) active_.push_back(pending_[next++]);
    // The slab ends at the next top or at the first bottom among the active rectangles. Example:
    // [0,0,4,4) and [2,2,6,6) give rows 0-2 with span 0-4, rows 2-4 with span 0-6, and rows 4-6
    // with span 2-6.
    int32_t y1 = next < pending_.size() ? pending_[next].top : INT32_MAX;
    for (const ScreenRect& r : active_) y1 = std::min(y1, r.bottom);
    std::sort(active_.begin(), active_.end(),
              [](const ScreenRect& a, const ScreenRect& b) { return a.left < b.left; });
    out.Begin(y, y1);
    // active_ is not empty here: either it already held rectangles, or those starting at y were
    // just added.
    int32_t left = active_[0].left, right = active_[0].right;
    for (const ScreenRect& r : active_) {
      if (r.left > right) {
        out.Span(left, right);
        left = r.left;
      }
      right = std::max(right, r.right);
    }
    out.Span(left, right);
    out.End();
    y = y1;
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [y](const ScreenRect& r) { return r.bottom <= y; }),
                  active_.end());
  }
  std::swap(rects_, scratch_);
}

bool ScreenRegion::Combine(const ScreenRect* other, size_t count, Op op) {
  switch (op) {
    case Op::kUnite:
      // The result goes to scratch_ while rects_ and other are only read, so other may be rects_
      // itself.
      CombineBands(rects_.data(), rects_.size(), other, count,
                   [](bool a, bool b) { return a || b; }, scratch_);
      break;
    case Op::kIntersect:
      CombineBands(rects_.data(), rects_.size(), other, count,
                   [](bool a, bool b) { return a && b; }, scratch_);
      break;
    case Op::kSubtract:
      CombineBands(rects_.data(), rects_.size(), other, count,
                   [](bool a, bool b) { return a && !b; }, scratch_);
      break;
  }
  std::swap(rects_, scratch_);
  return !rects_.empty();
}

bool ScreenRegion::Unite(const ScreenRegion& other) {
  return Combine(other.rects_.data(), other.rects_.size(), Op::kUnite);
}

bool ScreenRegion::Intersect(const ScreenRegion& other) {
  return Combine(other.rects_.data(), other.rects_.size(), Op::kIntersect);
}

bool ScreenRegion::Subtract(const ScreenRegion& other) {
  return Combine(other.rects_.data(), other.rects_.size(), Op::kSubtract);
}

bool ScreenRegion::IntersectRect(const ScreenRect& rect) {
  // An empty rectangle is not a band, so the empty result is set directly instead of going through
  // Combine.
  if (rect.empty()) {
    rects_.clear();
    return false;
  }
  return Combine(&rect, 1, Op::kIntersect);
}

bool ScreenRegion::Contains(int32_t x, int32_t y) const {
  // The first rectangle whose band reaches below y, then that band's spans.
  auto it = std::upper_bound(rects_.begin(), rects_.end(), y,
                             [](int32_t row, const ScreenRect& r) { return row < r.bottom; });
  // upper_bound needs bottoms non-decreasing along the list, which band order gives; the walk
  // stops at the first rectangle of a band starting below y.
  for (; it != rects_.end() && it->top <= y; ++it)
    if (it->Contains(x, y)) return true;
  return false;
}

}  // namespace panecast
