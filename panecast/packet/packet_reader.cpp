/*
 * Reads share packets in the layout of packet_layout.h. The header accessors and ReadPacketHeader
 * accept either byte order, swapping header fields when the HostOrder flag is clear, while
 * ParsePacket needs a host-order packet and records where each present section lies. The section
 * readers then take one such span and read it through a ByteCursor, so a field running past the
 * section becomes a false return rather than an overread. The window-list, tile and cache-entry
 * readers are iterators: the caller calls them until they return false, and a failure stays set.
 */
#include "packet/packet_reader.h"

#include <algorithm>

namespace panecast {

namespace {

// Index of the single bit in kind, e.g. kSectionTiles (0x08) gives 3; a value that is no section
// bit gives kSectionCount.
int BitIndex(uint8_t kind) {
  int i = 0;
  while (i < kSectionCount && (1u << i) != kind) ++i;
  return i;
}

bool HostOrder(const uint8_t* packet) { return (packet[hdr::kFlags] & kFlagHostOrder) != 0; }

// Foreign-order example: a value of 1 stored as bytes 00 01 loads as 0x0100 and is swapped back to
// 1.
uint16_t HeaderHalf(const uint8_t* packet, size_t offset) {
  uint16_t v = LoadU16(packet + offset);
  return HostOrder(packet) ? v : ByteSwap16(v);
}

uint32_t HeaderWord(const uint8_t* packet, size_t offset) {
  uint32_t v = LoadU32(packet + offset);
  return HostOrder(packet) ? v : ByteSwap32(v);
}

}  // namespace

// No length is taken: the caller must pass a packet holding at least the header bytes read.
uint32_t PacketFrameSeq(const uint8_t* packet) {
  return packet ? HeaderWord(packet, hdr::kFrameSeq) : 0;
}
uint32_t PacketPresentTime(const uint8_t* packet) {
  return packet ? HeaderWord(packet, hdr::kPresentTime) : 0;
}
bool PacketIsKeyFrame(const uint8_t* packet) {
  return packet && (packet[hdr::kFlags] & kFlagKeyFrame) != 0;
}

// A header longer than the minimum is accepted here, as a later-version key frame may have one;
// key-frame fields are read only when the flag is set.
bool ReadPacketHeader(const uint8_t* packet, size_t length, PacketHeader* out) {
  if (!packet || length < kHeaderLength) return false;
  PacketHeader h;
  h.header_length = packet[hdr::kHeaderLength];
  h.flags = packet[hdr::kFlags];
  h.key_frame = (h.flags & kFlagKeyFrame) != 0;
  if (h.header_length < (h.key_frame ? kKeyHeaderLength : kHeaderLength) ||
      h.header_length > length)
    return false;
  h.frame_seq = HeaderWord(packet, hdr::kFrameSeq);
  h.present_time = HeaderWord(packet, hdr::kPresentTime);
  h.section_mask = packet[hdr::kSectionMask];
  if (h.key_frame) {
    h.key.version = HeaderHalf(packet, hdr::kVersion);
    h.key.app_share = HeaderWord(packet, hdr::kAppShare);
    h.key.screen_width = HeaderHalf(packet, hdr::kScreenWidth);
    h.key.screen_height = HeaderHalf(packet, hdr::kScreenHeight);
  }
  *out = h;
  return true;
}

const SectionSpan& PacketView::section(SectionKind kind) const { return sections[BitIndex(kind)]; }

bool ParsePacket(const uint8_t* packet, size_t length, PacketView* v) {
  *v = PacketView();
  if (!ReadPacketHeader(packet, length, v)) return false;
  // Only a host-order packet is parsed; a foreign one must be converted with ConvertToHostOrder
  // first.
  if (!(v->flags & kFlagHostOrder)) return false;
  if (v->header_length != (v->key_frame ? kKeyHeaderLength : kHeaderLength)) return false;
  if (v->section_mask & ~kAllSections) return false;
  size_t pos = v->header_length;
  for (int i = 0; i < kSectionCount; ++i) {
    uint8_t kind = uint8_t(1u << i);
    if (!(v->section_mask & kind)) continue;
    if (length - pos < kSectionHeadLength || packet[pos] != kind) return false;
    uint32_t section_length = LoadU32(packet + pos + 1);
    if (section_length < kSectionHeadLength || section_length > length - pos) return false;
    v->sections[i].data = packet + pos;
    v->sections[i].length = section_length;
    pos += section_length;
  }
  // Bytes after the last section are not rejected; total_length marks where the sections end.
  v->total_length = pos;
  return true;
}

bool ReadRemoteControl(const SectionSpan& s, RemoteControlFields* out) {
  ByteCursor c = s.Body();
  out->state = c.U8();
  out->id_length = c.U16();
  // State is not checked against 1..4 here; an id over 512 bytes rejects the section.
  if (!c.ok() || out->id_length > kMaxControllerId) return false;
  out->id = c.Bytes(out->id_length);
  return c.ok();
}

bool ReadPalette(const SectionSpan& s, const uint8_t** bgr, uint16_t* count) {
  ByteCursor c = s.Body();
  *count = c.U16();
  if (!c.ok() || *count > kPaletteEntries) return false;
  *bgr = c.Bytes(size_t(*count) * 3);
  return c.ok();
}

// No bounds check: index must be below rect_count of the region these rects came from.
ShapeRect ShapeRectAt(const uint8_t* rects, size_t index) {
  const uint8_t* p = rects + index * kShapeRectSize;
  return ShapeRect{LoadI16(p), LoadI16(p + 2), LoadI16(p + 4), LoadI16(p + 6)};
}

WindowListReader::WindowListReader(const SectionSpan& s) : cur_(s.Body()) {
  foreground_ = cur_.U32();
  windows_ = cur_.U16();
  regions_ = cur_.U16();
  // All window entries are checked to fit at once; region records are checked one by one as they
  // are read.
  ok_ = cur_.ok() && cur_.Has(size_t(windows_) * kWindowEntrySize);
}

bool WindowListReader::NextEntry(WindowEntryFields* out) {
  if (!ok_ || entries_read_ == windows_) return false;
  out->window = cur_.U32();
  out->process_match = cur_.U32() != 0;
  out->show_state = cur_.U8();
  out->left = cur_.I16();
  out->top = cur_.I16();
  ++entries_read_;
  return ok_ = cur_.ok();
}

bool WindowListReader::NextRegion(RegionRecordFields* out) {
  // Region records follow the entries: step over any the caller did not read.
  while (ok_ && entries_read_ < windows_) {
    WindowEntryFields skipped;
    NextEntry(&skipped);
  }
  if (!ok_ || regions_read_ == regions_) return false;
  out->window = cur_.U32();
  out->width = cur_.U16();
  out->height = cur_.U16();
  out->rect_count = cur_.U16();
  out->rects = cur_.Bytes(size_t(out->rect_count) * kShapeRectSize);
  ++regions_read_;
  return ok_ = cur_.ok();
}

TileReader::TileReader(const SectionSpan& s) : cur_(s.Body()) {
  count_ = cur_.U16();
  ok_ = cur_.ok();
}

bool TileReader::Next(TileHeader* h, const uint8_t** data) {
  if (!ok_ || read_ == count_) return false;
  h->band = cur_.U8();
  h->format = cur_.U8();
  h->x = cur_.U16();
  h->y = cur_.U16();
  h->width = cur_.U16();
  h->height = cur_.U16();
  // data_length is followed by that many coded bytes; Bytes gives a pointer into the packet, or
  // null and failure when fewer remain.
  h->data_length = cur_.U32();
  *data = cur_.Bytes(h->data_length);
  ++read_;
  return ok_ = cur_.ok();
}

CacheEntryReader::CacheEntryReader(const SectionSpan& s) : cur_(s.Body()) {
  count_ = cur_.U16();
  ok_ = cur_.ok() && cur_.Has(size_t(count_) * kCacheEntrySize);
}

bool CacheEntryReader::Next(uint32_t* window, uint8_t* action) {
  if (!ok_ || read_ == count_) return false;
  *window = cur_.U32();
  *action = cur_.U8();
  ++read_;
  return ok_ = cur_.ok();
}

// The fields read here take 20 bytes, which with kind and length make the 25-byte CursorHead; mask
// and colour bytes must both fit in the section.
bool ReadCursor(const SectionSpan& s, CursorHead* h, const uint8_t** mask, const uint8_t** colour) {
  ByteCursor c = s.Body();
  h->flags = c.U8();
  h->cursor_id = c.U32();
  h->x = c.U16();
  h->y = c.U16();
  h->hot_x = c.U8();
  h->hot_y = c.U8();
  h->mask_width = c.U8();
  h->mask_height = c.U8();
  h->mask_length = c.U16();
  h->colour_width = c.U8();
  h->colour_height = c.U8();
  h->colour_length = c.U16();
  h->format = c.U8();
  *mask = c.Bytes(h->mask_length);
  *colour = c.Bytes(h->colour_length);
  return c.ok();
}

}  // namespace panecast
