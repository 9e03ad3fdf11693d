/*
 * Lays a share packet out in the caller's buffer. Begin writes the fixed header, and each section
 * call opens its section with a zeroed fixed part. Items appended to that section bump 16-bit
 * counts stored inside the fixed part. A section's 32-bit length stays zero while it is open; it
 * is written when the next section opens or when Finish runs. Any refused call or failed
 * allocation clears ok_, so a failed packet simply stops growing.
 */
#include "packet/packet_writer.h"

#include <cstring>

#include "packet/byte_io.h"

namespace panecast {

namespace {
// As the largest uint8_t, it makes kind <= open_kind_ true for every kind, so each OpenSection
// after Finish fails.
constexpr uint8_t kFinished = 0xFF;
}

void PacketWriter::Begin(uint32_t frame_seq, uint32_t present_time, const KeyFrameFields* key) {
  buf_.Clear();
  // Set before the header is extended, because Extend gives nothing to a failed writer; a new
  // packet therefore clears an earlier failure.
  ok_ = true;
  mask_ = 0;
  open_kind_ = 0;
  entries_ = regions_ = tiles_ = 0;
  tile_open_ = false;
  uint8_t* h = Extend(key ? kKeyHeaderLength : kHeaderLength);
  if (!h) return;
  h[hdr::kHeaderLength] = uint8_t(key ? kKeyHeaderLength : kHeaderLength);
  StoreU32(h + hdr::kFrameSeq, frame_seq);
  StoreU32(h + hdr::kPresentTime, present_time);
  h[hdr::kFlags] = uint8_t(kFlagHostOrder | (key ? kFlagKeyFrame : 0));
  h[hdr::kSectionMask] = 0;
  if (key) {
    StoreU16(h + hdr::kVersion, key->version);
    StoreU32(h + hdr::kAppShare, key->app_share);
    StoreU16(h + hdr::kScreenWidth, key->screen_width);
    StoreU16(h + hdr::kScreenHeight, key->screen_height);
  }
}

void PacketWriter::SetPresentTime(uint32_t present_time) {
  // Patches the header in place, so it may run after sections are added; before a header exists it
  // does nothing.
  if (buf_.size() >= kHeaderLength) StoreU32(buf_.data() + hdr::kPresentTime, present_time);
}

uint8_t* PacketWriter::Extend(size_t n) {
  if (!ok_) return nullptr;
  uint8_t* p = buf_.Extend(n);
  if (!p) ok_ = false;
  return p;
}

bool PacketWriter::OpenSection(uint8_t kind, size_t fixed_length) {
  // Kinds are single bits, so ~(kind - 1) covers this kind and every higher one. For kind 0x04 it
  // is 0xFC, so a mask already holding 0x08 is refused.
  if (!ok_) return false;
  // Sections stand in ascending kind order, each at most once.
  if (kind <= open_kind_ || (mask_ & ~(kind - 1)) != 0 || tile_open_) {
    ok_ = false;
    return false;
  }
  CloseSection();
  open_start_ = buf_.size();
  uint8_t* p = Extend(fixed_length);
  if (!p) return false;
  // Counts and the length field read 0 until items are appended and the section is closed.
  std::memset(p, 0, fixed_length);
  p[0] = kind;
  open_kind_ = kind;
  mask_ |= kind;
  buf_.data()[hdr::kSectionMask] = mask_;
  entries_ = regions_ = 0;
  return true;
}

void PacketWriter::CloseSection() {
  if (open_kind_ == 0 || !ok_) return;
  // The length follows the kind byte and covers the whole section, head included: a section
  // starting at 40 with the buffer now at 75 gets 35.
  StoreU32(buf_.data() + open_start_ + 1, uint32_t(buf_.size() - open_start_));
}

void PacketWriter::BumpCount(size_t count_offset, uint16_t& counter) {
  // A count at 65535 would wrap to 0 in its 16-bit field, so the writer fails instead.
  if (counter == UINT16_MAX) {
    ok_ = false;
    return;
  }
  ++counter;
  StoreU16(buf_.data() + open_start_ + count_offset, counter);
}

void PacketWriter::AddRemoteControl(uint8_t state, const uint8_t* id, uint16_t id_length) {
  if (id_length > kMaxControllerId || (id_length && !id)) {
    ok_ = false;
    return;
  }
  if (!OpenSection(kSectionRemoteControl, kRemoteControlFixed)) return;
  uint8_t* s = buf_.data() + open_start_;
  s[5] = state;
  StoreU16(s + 6, id_length);
  if (id_length && !buf_.Append(id, id_length)) ok_ = false;
}

void PacketWriter::AddPalette(const uint8_t* bgr_entries) {
  if (!OpenSection(kSectionPalette, kPaletteFixed)) return;
  StoreU16(buf_.data() + open_start_ + 5, uint16_t(kPaletteEntries));
  if (!buf_.Append(bgr_entries, 3 * kPaletteEntries)) ok_ = false;
}

void PacketWriter::BeginWindowList(uint32_t foreground_window) {
  if (!OpenSection(kSectionWindowList, kWindowListFixed)) return;
  StoreU32(buf_.data() + open_start_ + 5, foreground_window);
}

void PacketWriter::AddWindowEntry(uint32_t window, bool process_match, uint8_t show_state,
                                  int16_t left, int16_t top) {
  // An entry after any region record, or outside a window list, fails the writer.
  if (open_kind_ != kSectionWindowList || regions_ != 0) {
    ok_ = false;
    return;
  }
  uint8_t* e = Extend(kWindowEntrySize);
  if (!e) return;
  StoreU32(e, window);
  StoreU32(e + 4, process_match ? kProcessMatch : 0);
  e[8] = show_state;
  StoreU16(e + 9, uint16_t(left));
  StoreU16(e + 11, uint16_t(top));
  BumpCount(9, entries_);
}

void PacketWriter::AddRegionRecord(uint32_t window, uint16_t width, uint16_t height,
                                   const ShapeRect* rects, uint16_t rect_count) {
  if (open_kind_ != kSectionWindowList || (rect_count && !rects)) {
    ok_ = false;
    return;
  }
  uint8_t* r = Extend(kRegionRecordFixed + kShapeRectSize * size_t(rect_count));
  if (!r) return;
  StoreU32(r, window);
  StoreU16(r + 4, width);
  StoreU16(r + 6, height);
  StoreU16(r + 8, rect_count);
  uint8_t* q = r + kRegionRecordFixed;
  for (uint16_t i = 0; i < rect_count; ++i, q += kShapeRectSize) {
    StoreU16(q, uint16_t(rects[i].left));
    StoreU16(q + 2, uint16_t(rects[i].top));
    StoreU16(q + 4, uint16_t(rects[i].right));
    StoreU16(q + 6, uint16_t(rects[i].bottom));
  }
  // In the window list's fixed part, offset 11 holds the region count, 9 the entry count and 5 the
  // foreground window.
  BumpCount(11, regions_);
}

void PacketWriter::BeginTiles() { OpenSection(kSectionTiles, kTilesFixed); }

uint8_t* PacketWriter::BeginTile(const TileHeader& h, size_t max_data) {
  // A full tile count is refused here, before the caller codes any data.
  if (open_kind_ != kSectionTiles || tile_open_ || tiles_ == UINT16_MAX) {
    ok_ = false;
    return nullptr;
  }
  tile_start_ = buf_.size();
  uint8_t* t = Extend(kTileHeaderSize);
  // Reserving the room now lets EndTile extend without reallocating, so the returned pointer stays
  // valid.
  if (!t || !buf_.Reserve(max_data)) {
    ok_ = false;
    return nullptr;
  }
  t = buf_.data() + tile_start_;
  t[0] = h.band;
  t[1] = h.format;
  StoreU16(t + 2, h.x);
  StoreU16(t + 4, h.y);
  StoreU16(t + 6, h.width);
  StoreU16(t + 8, h.height);
  StoreU32(t + 10, 0);
  tile_open_ = true;
  // The room lies past size(); its bytes join the packet only when EndTile extends over them.
  return buf_.data() + buf_.size();
}

void PacketWriter::EndTile(size_t data_length) {
  // Within the room BeginTile reserved, so the buffer takes it without growing.
  if (!ok_ || !tile_open_ || data_length > UINT32_MAX ||
      data_length > buf_.capacity() - buf_.size() || !buf_.Extend(data_length)) {
    ok_ = false;
    return;
  }
  StoreU32(buf_.data() + tile_start_ + 10, uint32_t(data_length));
  tile_open_ = false;
  BumpCount(5, tiles_);
}

void PacketWriter::CancelTile() {
  if (!tile_open_) return;
  // Removes the header and anything written into the room; the tile count was never bumped.
  buf_.Truncate(tile_start_);
  tile_open_ = false;
}

void PacketWriter::AddCacheEntry(uint32_t window, uint8_t action) {
  if (open_kind_ != kSectionWindowCache && !OpenSection(kSectionWindowCache, kWindowCacheFixed))
    return;
  uint8_t* e = Extend(kCacheEntrySize);
  if (!e) return;
  StoreU32(e, window);
  e[4] = action;
  BumpCount(5, entries_);
}

void PacketWriter::AddCursor(const CursorHead& c, const uint8_t* mask, const uint8_t* colour) {
  if ((c.mask_length && !mask) || (c.colour_length && !colour)) {
    ok_ = false;
    return;
  }
  if (!OpenSection(kSectionCursor, kCursorHeadSize)) return;
  uint8_t* s = buf_.data() + open_start_;
  s[5] = c.flags;
  StoreU32(s + 6, c.cursor_id);
  StoreU16(s + 10, c.x);
  StoreU16(s + 12, c.y);
  s[14] = c.hot_x;
  s[15] = c.hot_y;
  s[16] = c.mask_width;
  s[17] = c.mask_height;
  StoreU16(s + 18, c.mask_length);
  s[20] = c.colour_width;
  s[21] = c.colour_height;
  StoreU16(s + 22, c.colour_length);
  s[24] = c.format;
  if (c.mask_length && !buf_.Append(mask, c.mask_length)) ok_ = false;
  if (c.colour_length && !buf_.Append(colour, c.colour_length)) ok_ = false;
}

bool PacketWriter::Finish() {
  if (tile_open_) ok_ = false;
  if (open_kind_ != kFinished) {
    CloseSection();
    open_kind_ = kFinished;  // nothing more may be added
  }
  // A packet with no sections is refused even when every call succeeded.
  return ok_ && mask_ != 0;
}

}  // namespace panecast
