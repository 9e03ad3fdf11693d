/*
 * Stores a window list as one byte buffer and reads records back out of it. Clear writes the
 * 16-byte head. Append adds a 44-byte record head plus 16 bytes per shape rectangle, then raises
 * the head's count and byte total. RecordAt decodes the record at an offset after checking that it
 * and its shape lie inside the buffer. The Iterator steps from record to record by adding each
 * record's head size and shape_bytes to its offset, and stops where RecordAt refuses. Find,
 * ListsEqual and WindowAt therefore all see records in stored order, topmost first, and
 * SetCacheAction patches one record in place.
 */
#include "windows/window_list.h"

#include <cstring>

#include "packet/byte_io.h"
#include "packet/packet_layout.h"

namespace panecast {

namespace {
// Word indexes of the list head.
constexpr size_t kHeadForeground = 1;
// Word 0 holds the head size, so the named words start at index 1; a word's byte offset is 4 times
// its index.
constexpr size_t kHeadCount = 2;
constexpr size_t kHeadTotalBytes = 3;
// Byte offsets within a record head.
constexpr size_t kRecWindow = 4;
// Offset 0 of a record holds its head size. show_state is a single byte in a 32-bit slot, and
// Append's memset keeps the other three bytes 0.
constexpr size_t kRecProcess = 8;
constexpr size_t kRecShow = 12;
constexpr size_t kRecLeft = 16;
constexpr size_t kRecTop = 20;
constexpr size_t kRecWidth = 24;
constexpr size_t kRecHeight = 28;
constexpr size_t kRecShapeCount = 32;
constexpr size_t kRecShapeBytes = 36;
constexpr size_t kRecCacheAction = 40;

// Coordinates are stored as uint32_t(x), so reading the word back as int32_t returns negative
// values unchanged: -8 is stored as 0xFFFFFFF8 and read as -8.
int32_t LoadI32(const uint8_t* p) { return int32_t(LoadU32(p)); }
}  // namespace

bool WindowRecord::minimised() const { return show_state == kShownMinimised; }

// The caller keeps index below shape_count. Index 2, for example, reads the 16 bytes at shape + 32
// as left, top, right, bottom.
ScreenRect WindowRecord::ShapeRectAt(uint32_t index) const {
  const uint8_t* p = shape + size_t(index) * kStoredRectSize;
  return {LoadI32(p), LoadI32(p + 4), LoadI32(p + 8), LoadI32(p + 12)};
}

bool WindowRecord::ShapeContains(int32_t x, int32_t y) const {
  // With no rectangles the record is its plain rectangle. With rectangles, a point counts when any
  // one of them holds it, so the union is tested without building a region.
  if (shape_count == 0) return Rect().Contains(x, y);
  for (uint32_t i = 0; i < shape_count; ++i)
    if (ShapeRectAt(i).Contains(x, y)) return true;
  return false;
}

// Clear(0) writes the head at once, so a new list is already valid: empty, with foreground window
// 0.
WindowList::WindowList() : buffer_(kGrowStep) { Clear(0); }

void WindowList::Clear(uint32_t foreground) {
  buffer_.Clear();
  // The first reservation takes one whole step, so this cannot fail but for lack of memory.
  uint8_t* head = buffer_.Extend(kListHeadSize);
  // When Extend fails the buffer stays empty. The head readers below then return 0, and Append
  // refuses, because size() < kListHeadSize.
  if (!head) return;
  StoreU32(head, uint32_t(kListHeadSize));
  StoreU32(head + 4 * kHeadForeground, foreground);
  StoreU32(head + 4 * kHeadCount, 0);
  StoreU32(head + 4 * kHeadTotalBytes, 0);
}

void WindowList::SetHeadWord(size_t index, uint32_t value) {
  StoreU32(buffer_.data() + 4 * index, value);
}

uint32_t WindowList::foreground() const {
  // Each head reader returns 0 for a list whose head was never written, rather than reading an
  // empty buffer.
  return size() >= kListHeadSize ? LoadU32(data() + 4 * kHeadForeground) : 0;
}
uint32_t WindowList::count() const {
  return size() >= kListHeadSize ? LoadU32(data() + 4 * kHeadCount) : 0;
}
uint32_t WindowList::total_record_bytes() const {
  return size() >= kListHeadSize ? LoadU32(data() + 4 * kHeadTotalBytes) : 0;
}

bool WindowList::Append(const WindowRecord& r, const ScreenRect* rects, uint32_t rect_count) {
  if (size() < kListHeadSize) return false;
  const size_t shape_bytes = size_t(rect_count) * kStoredRectSize;
  const size_t record_bytes = kRecordHeadSize + shape_bytes;
  // This refuses a count whose record size would not fit in 32 bits. It also refuses a record that
  // would carry the head's 32-bit total past UINT32_MAX: with 100 bytes already stored, the record
  // may be at most UINT32_MAX - 100 bytes.
  if (rect_count > (UINT32_MAX - kRecordHeadSize) / kStoredRectSize ||
      record_bytes > UINT32_MAX - total_record_bytes())
    return false;
  // The space is reserved before anything is written, so a failure leaves the list exactly as it
  // was.
  uint8_t* p = buffer_.Extend(record_bytes);
  if (!p) return false;
  std::memset(p, 0, kRecordHeadSize);
  StoreU32(p, uint32_t(kRecordHeadSize));
  StoreU32(p + kRecWindow, r.window_id);
  StoreU32(p + kRecProcess, r.process_match);
  p[kRecShow] = r.show_state;
  StoreU32(p + kRecLeft, uint32_t(r.left));
  StoreU32(p + kRecTop, uint32_t(r.top));
  StoreU32(p + kRecWidth, uint32_t(r.width));
  StoreU32(p + kRecHeight, uint32_t(r.height));
  StoreU32(p + kRecShapeCount, rect_count);
  StoreU32(p + kRecShapeBytes, uint32_t(shape_bytes));
  uint8_t* q = p + kRecordHeadSize;
  for (uint32_t i = 0; i < rect_count; ++i, q += kStoredRectSize) {
    StoreU32(q, uint32_t(rects[i].left));
    StoreU32(q + 4, uint32_t(rects[i].top));
    StoreU32(q + 8, uint32_t(rects[i].right));
    StoreU32(q + 12, uint32_t(rects[i].bottom));
  }
  // The head words change only after the whole record is in place, and count() and
  // total_record_bytes() still return the old values here.
  SetHeadWord(kHeadCount, count() + 1);
  SetHeadWord(kHeadTotalBytes, total_record_bytes() + uint32_t(record_bytes));
  return true;
}

bool WindowList::CopyFrom(const WindowList& other) {
  // Copying a list onto itself changes nothing.
  if (&other == this) return true;
  // A source without a head is refused, and this list is left unchanged.
  if (other.size() < kListHeadSize) return false;
  buffer_.Clear();
  if (!buffer_.Append(other.data(), other.size())) {
    // After a failed copy the list becomes a valid empty list, not a partial copy.
    Clear(0);
    return false;
  }
  return true;
}

bool WindowList::RecordAt(size_t offset, WindowRecord* out) const {
  // The record head must start after the list head and fit wholly inside the buffer. Because
  // offset < size(), the subtraction cannot wrap.
  if (offset < kListHeadSize || offset >= size() || size() - offset < kRecordHeadSize) return false;
  const uint8_t* p = data() + offset;
  const uint32_t shape_count = LoadU32(p + kRecShapeCount);
  const uint32_t shape_bytes = LoadU32(p + kRecShapeBytes);
  // The product is taken in 64 bits so that a huge count cannot wrap to a small number. The shape
  // must then fit after the head: 3 rectangles need shape_bytes == 48 and at least 44 + 48 bytes
  // from offset.
  if (shape_bytes != uint64_t(shape_count) * kStoredRectSize ||
      shape_bytes > size() - offset - kRecordHeadSize)
    return false;
  out->window_id = LoadU32(p + kRecWindow);
  out->process_match = LoadU32(p + kRecProcess);
  out->show_state = p[kRecShow];
  out->left = LoadI32(p + kRecLeft);
  out->top = LoadI32(p + kRecTop);
  out->width = LoadI32(p + kRecWidth);
  out->height = LoadI32(p + kRecHeight);
  out->shape_count = shape_count;
  out->shape_bytes = shape_bytes;
  out->cache_action = p[kRecCacheAction];
  // shape points into this list's buffer and is valid only until the list changes.
  out->shape = p + kRecordHeadSize;
  out->offset = offset;
  return true;
}

void WindowList::Iterator::Load(size_t offset) {
  // The end iterator has a null list. Any offset that RecordAt rejects, including the one just
  // past the last record, also reads as the end.
  at_end_ = !list_ || !list_->RecordAt(offset, &record_);
}

bool WindowList::Find(uint32_t id, WindowRecord* out) const {
  // A linear scan, so among duplicate identifiers the topmost record is returned.
  for (const WindowRecord& r : *this) {
    if (r.window_id == id) {
      *out = r;
      return true;
    }
  }
  return false;
}

void WindowList::SetCacheAction(const WindowRecord& record, uint8_t action) {
  // The offset is checked against the buffer. The action is stored as a whole word, so the slot's
  // upper three bytes stay 0.
  if (record.offset >= kListHeadSize && size() - record.offset >= kRecordHeadSize)
    StoreU32(buffer_.data() + record.offset + kRecCacheAction, action);
}

void WindowList::ClearCacheActions() {
  for (const WindowRecord& r : *this) SetCacheAction(r, 0);
}

bool ListsEqual(const WindowList& current, const WindowList& previous) {
  // The head words are compared first, so lists of different size are rejected without walking any
  // records.
  if (current.count() != previous.count() || current.foreground() != previous.foreground() ||
      current.total_record_bytes() != previous.total_record_bytes())
    return false;
  WindowList::Iterator a = current.begin(), b = previous.begin();
  for (; a != current.end() && b != previous.end(); ++a, ++b) {
    if (a->window_id != b->window_id || a->left != b->left || a->top != b->top ||
        a->width != b->width || a->height != b->height || a->shape_count != b->shape_count ||
        a->shape_bytes != b->shape_bytes ||
        // A shape that changes within the same rectangle count must reach the attendees.
        std::memcmp(a->shape, b->shape, a->shape_bytes) != 0)
      return false;
  }
  // Both walks must end together; a list that stops early is not equal.
  return a == current.end() && b == previous.end();
}

uint32_t WindowAt(int32_t x, int32_t y, const WindowList& list) {
  // The list is topmost first, so the first record containing the point is the window a user sees
  // there.
  for (const WindowRecord& r : list)
    if (r.ShapeContains(x, y)) return r.window_id;
  return 0;
}

}  // namespace panecast
