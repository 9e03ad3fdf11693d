// A set of screen pixels kept as non-overlapping rectangles, with the system's region
// semantics: union, intersection, difference and point test, rectangles right- and
// bottom-exclusive, enumerated top to bottom, then left to right.
//
// The rectangles are kept in bands: rectangles of one band share their top and bottom,
// stand left to right without touching, and bands follow each other downwards without
// overlapping; two bands that touch and hold the same spans are one band. This is the
// form the system's regions take, so a region built here enumerates the same rectangles
// a system region of the same pixels does.
//
// The window tracker and the attendee's decoder work on these regions on both sides and
// in both builds. Every region keeps its buffers from call to call, so steady-state work
// allocates nothing once the regions have reached their size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace panecast {

// A rectangle in screen pixels, right and bottom exclusive.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool Contains(int32_t x, int32_t y) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
  bool empty() const { return left >= right || top >= bottom; }
  bool operator==(const ScreenRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

class ScreenRegion {
 public:
  ScreenRegion() = default;
  // Copies go through CopyFrom, which keeps this region's buffers.
  ScreenRegion(const ScreenRegion&) = delete;
  ScreenRegion& operator=(const ScreenRegion&) = delete;
  ScreenRegion(ScreenRegion&&) = default;
  ScreenRegion& operator=(ScreenRegion&&) = default;

  void Clear() { rects_.clear(); }
  // An empty rectangle gives an empty region.
  void SetRect(const ScreenRect& rect);
  // The union of `count` rectangles in any order, overlapping or not; empty ones count
  // for nothing. Rectangles already in band form are taken as they stand.
  void SetRects(const ScreenRect* rects, size_t count);
  void CopyFrom(const ScreenRegion& other);

  // this = this ∪ other, this ∩ other, this − other. Each returns !empty(). `other` may
  // be this region itself.
  bool Unite(const ScreenRegion& other);
  bool Intersect(const ScreenRegion& other);
  bool Subtract(const ScreenRegion& other);
  bool IntersectRect(const ScreenRect& rect);

  bool empty() const { return rects_.empty(); }
  bool Contains(int32_t x, int32_t y) const;
  // The rectangles, top to bottom, then left to right.
  const ScreenRect* begin() const { return rects_.data(); }
  const ScreenRect* end() const { return rects_.data() + rects_.size(); }
  size_t size() const { return rects_.size(); }
  const ScreenRect& operator[](size_t i) const { return rects_[i]; }

 private:
  enum class Op { kUnite, kIntersect, kSubtract };
  bool Combine(const ScreenRect* other, size_t count, Op op);
  static bool InBandForm(const ScreenRect* rects, size_t count);

  std::vector<ScreenRect> rects_;
  std::vector<ScreenRect> scratch_;  // the result being built, swapped in at the end
  std::vector<ScreenRect> pending_;  // SetRects: the rectangles by top
  std::vector<ScreenRect> active_;   // SetRects: those crossing the current rows
};

}  // namespace panecast
