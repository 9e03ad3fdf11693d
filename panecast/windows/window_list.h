// The window list: the screen's top-level windows in Z order, topmost first, with their
// rectangles and shapes, kept in one contiguous buffer of little-endian 32-bit words so
// that presenter and attendee hold byte-identical lists.
//
// Stored form:
//   list head (16 bytes):   u32 head size (16), u32 foreground window, u32 record count,
//                           u32 total bytes of all records
//   per record (44 bytes):  u32 head size (44), u32 window_id, u32 process_match,
//                           u32 show_state (low byte), i32 left, i32 top, i32 width,
//                           i32 height, u32 shape rectangle count, u32 shape_bytes,
//                           u32 cache_action (low byte)
//   then shape_bytes bytes: 16 per rectangle, i32 left, top, right, bottom (screen
//                           coordinates, right and bottom exclusive)
// A record without rectangles is a plain rectangular window; with rectangles, its shape is
// their union (its window region clipped to its rectangle).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "packet/growable_buffer.h"
#include "windows/screen_region.h"

namespace panecast {

constexpr size_t kListHeadSize = 16;
constexpr size_t kRecordHeadSize = 44;
constexpr size_t kStoredRectSize = 16;

// One window of a list, read out of the stored form. `offset` locates the record in its
// list; `shape` points at its rectangles there and is valid while the list is unchanged.
struct WindowRecord {
  uint32_t window_id = 0;
  uint32_t process_match = 0;
  uint8_t show_state = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t shape_count = 0;
  uint32_t shape_bytes = 0;
  uint8_t cache_action = 0;
  const uint8_t* shape = nullptr;
  size_t offset = 0;

  bool minimised() const;
  ScreenRect Rect() const { return {left, top, left + width, top + height}; }
  ScreenRect ShapeRectAt(uint32_t index) const;
  // True when (x, y) lies in the record's shape (its rectangles, or its rectangle).
  bool ShapeContains(int32_t x, int32_t y) const;
};

class WindowList {
 public:
  static constexpr size_t kGrowStep = 5120;

  WindowList();
  WindowList(const WindowList&) = delete;
  WindowList& operator=(const WindowList&) = delete;

  // Empties the list and records the foreground window.
  void Clear(uint32_t foreground);
  // Appends a record after the last one, with `rect_count` shape rectangles (none for a
  // rectangular window); `cache_action` is stored as 0. False when memory runs out; the
  // list is then left as it was.
  bool Append(const WindowRecord& record, const ScreenRect* rects, uint32_t rect_count);
  // Makes this list a byte copy of `other`.
  bool CopyFrom(const WindowList& other);

  uint32_t foreground() const;
  uint32_t count() const;
  uint32_t total_record_bytes() const;
  const uint8_t* data() const { return buffer_.data(); }
  size_t size() const { return buffer_.size(); }
  size_t capacity() const { return buffer_.capacity(); }

  // The first record whose window_id is `id`; false when there is none.
  bool Find(uint32_t id, WindowRecord* out) const;
  // The record at `offset` (a WindowRecord::offset of this list); false past the last
  // record or for a record that would reach past the buffer.
  bool RecordAt(size_t offset, WindowRecord* out) const;
  void SetCacheAction(const WindowRecord& record, uint8_t action);
  void ClearCacheActions();

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = WindowRecord;
    using difference_type = std::ptrdiff_t;
    using pointer = const WindowRecord*;
    using reference = const WindowRecord&;

    Iterator(const WindowList* list, size_t offset) : list_(list) { Load(offset); }
    const WindowRecord& operator*() const { return record_; }
    const WindowRecord* operator->() const { return &record_; }
    Iterator& operator++() {
      Load(record_.offset + kRecordHeadSize + record_.shape_bytes);
      return *this;
    }
    bool operator==(const Iterator& o) const { return at_end_ == o.at_end_ && (at_end_ || record_.offset == o.record_.offset); }
    bool operator!=(const Iterator& o) const { return !(*this == o); }

   private:
    void Load(size_t offset);
    const WindowList* list_;
    WindowRecord record_;
    bool at_end_ = false;
  };
  Iterator begin() const { return Iterator(this, kListHeadSize); }
  Iterator end() const { return Iterator(nullptr, 0); }

 private:
  void SetHeadWord(size_t index, uint32_t value);

  GrowableBuffer buffer_;
};

// True when the lists have the same count, foreground window and total record bytes,
// and record by record the same window_id, left, top, width, height and shape (count,
// size and rectangles). process_match and show_state are not compared.
bool ListsEqual(const WindowList& current, const WindowList& previous);

// The topmost window of `list` whose shape contains the point, or 0 for none.
uint32_t WindowAt(int32_t x, int32_t y, const WindowList& list);

}  // namespace panecast
