// Reads share packets (layout: packet_layout.h) that are in host order.
//
// Everything is bounded by the length the caller gives: a header, section, record, tile
// or cursor bitmap that reaches past its section or past the packet is refused, never
// followed. Packets that arrive with HostOrder clear go through ConvertToHostOrder first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet/byte_io.h"
#include "packet/packet_layout.h"
#include "packet/packet_writer.h"

namespace panecast {

// Header accessors. They read only the first 10 bytes and honour HostOrder; a null packet
// reads as 0 and as no key frame.
uint32_t PacketFrameSeq(const uint8_t* packet);
uint32_t PacketPresentTime(const uint8_t* packet);
bool PacketIsKeyFrame(const uint8_t* packet);

// Reverses every multi-byte field of a packet whose HostOrder flag is clear and then sets
// the flag; a packet already in host order is left alone. False when the packet does not
// fit in `length` (it may then be partly converted and must be dropped).
bool ConvertToHostOrder(uint8_t* packet, size_t length);

struct SectionSpan {
  const uint8_t* data = nullptr;  // the section's kind byte; null when absent
  size_t length = 0;              // the whole section, head included
  explicit operator bool() const { return data != nullptr; }
  // The section's fields after its kind and length; empty for an absent section, so that
  // every reader of an absent section simply fails.
  ByteCursor Body() const {
    if (!data || length < kSectionHeadLength) return ByteCursor(nullptr, 0);
    return ByteCursor(data + kSectionHeadLength, length - kSectionHeadLength);
  }
};

// The header fields in host form.
struct PacketHeader {
  size_t header_length = 0;
  uint32_t frame_seq = 0;
  uint32_t present_time = 0;
  uint8_t flags = 0;
  uint8_t section_mask = 0;
  bool key_frame = false;
  KeyFrameFields key;  // valid on key frames
};

// Reads the header in either byte order, leaving the packet as it is. These fields keep
// their places in every version of the format, so a key frame framed for a later version
// (a longer header, other sections, the other byte order) can still start a frame. False
// unless `length` holds header_length bytes and header_length covers the 11 bytes every
// packet has, and on a key frame the key-frame fields up to the screen size (21). The
// section mask and the sections are not looked at.
bool ReadPacketHeader(const uint8_t* packet, size_t length, PacketHeader* header);

struct PacketView : PacketHeader {
  size_t total_length = 0;  // header plus the sections
  SectionSpan sections[kSectionCount];  // by bit position of the kind

  const SectionSpan& section(SectionKind kind) const;
};

// Walks the header and section_mask as this version frames them. False for a packet in
// the other byte order, a header length that is neither 11 nor 21 or does not match
// KeyFrame, an unknown section bit, a section whose kind byte differs from its bit, or a
// section reaching past `length`.
bool ParsePacket(const uint8_t* packet, size_t length, PacketView* view);

struct RemoteControlFields {
  uint8_t state = 0;
  uint16_t id_length = 0;
  const uint8_t* id = nullptr;
};
bool ReadRemoteControl(const SectionSpan& s, RemoteControlFields* out);

// At most 256 entries of blue, green, red.
bool ReadPalette(const SectionSpan& s, const uint8_t** bgr, uint16_t* count);

struct WindowEntryFields {
  uint32_t window = 0;
  bool process_match = false;
  uint8_t show_state = 0;
  int16_t left = 0;
  int16_t top = 0;
};

struct RegionRecordFields {
  uint32_t window = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t rect_count = 0;
  const uint8_t* rects = nullptr;  // rect_count packed rectangles; use ShapeRectAt
};
ShapeRect ShapeRectAt(const uint8_t* rects, size_t index);

// Steps through a window-list section: all entries, then all region records.
class WindowListReader {
 public:
  explicit WindowListReader(const SectionSpan& s);
  bool ok() const { return ok_; }
  uint32_t foreground() const { return foreground_; }
  uint16_t window_count() const { return windows_; }
  uint16_t region_count() const { return regions_; }
  bool NextEntry(WindowEntryFields* out);
  bool NextRegion(RegionRecordFields* out);

 private:
  ByteCursor cur_;
  bool ok_ = false;
  uint32_t foreground_ = 0;
  uint16_t windows_ = 0, regions_ = 0;
  uint16_t entries_read_ = 0, regions_read_ = 0;
};

class TileReader {
 public:
  explicit TileReader(const SectionSpan& s);
  bool ok() const { return ok_; }
  uint16_t count() const { return count_; }
  // Offset of the next tile header from the section's start.
  size_t offset() const { return kSectionHeadLength + cur_.offset(); }
  bool Next(TileHeader* header, const uint8_t** data);

 private:
  ByteCursor cur_;
  bool ok_ = false;
  uint16_t count_ = 0, read_ = 0;
};

class CacheEntryReader {
 public:
  explicit CacheEntryReader(const SectionSpan& s);
  bool ok() const { return ok_; }
  uint16_t count() const { return count_; }
  bool Next(uint32_t* window, uint8_t* action);

 private:
  ByteCursor cur_;
  bool ok_ = false;
  uint16_t count_ = 0, read_ = 0;
};

bool ReadCursor(const SectionSpan& s, CursorHead* head, const uint8_t** mask,
                const uint8_t** colour);

}  // namespace panecast
