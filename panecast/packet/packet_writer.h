// Builds one share packet at a time in a reusable buffer (layout: packet_layout.h).
//
// Sections must be added in ascending kind order; each Add/Begin call for a new kind
// closes the previous section and fixes its length. Counts and lengths are kept right
// as items are appended. A call out of order, a count past its 16-bit field or an
// allocation failure makes the writer fail; Finish() then reports false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "packet/growable_buffer.h"
#include "packet/packet_layout.h"

namespace panecast {

struct KeyFrameFields {
  uint16_t version = kPacketVersion;
  uint32_t app_share = 0;
  uint16_t screen_width = 0;
  uint16_t screen_height = 0;
};

class PacketWriter {
 public:
  explicit PacketWriter(GrowableBuffer& buffer) : buf_(buffer) {}

  // Starts a new packet; `key` is non-null for a key frame.
  void Begin(uint32_t frame_seq, uint32_t present_time, const KeyFrameFields* key);
  void SetPresentTime(uint32_t present_time);

  void AddRemoteControl(uint8_t state, const uint8_t* id, uint16_t id_length);
  // 256 entries of blue, green, red.
  void AddPalette(const uint8_t* bgr_entries);

  void BeginWindowList(uint32_t foreground_window);
  void AddWindowEntry(uint32_t window, bool process_match, uint8_t show_state, int16_t left,
                      int16_t top);
  // Region records follow all window entries of the section.
  void AddRegionRecord(uint32_t window, uint16_t width, uint16_t height, const ShapeRect* rects,
                       uint16_t rect_count);

  void BeginTiles();
  // Appends a tile header and returns room for up to `max_data` data bytes; EndTile
  // states how many were used. The pointer is valid until the next writer call.
  uint8_t* BeginTile(const TileHeader& header, size_t max_data);
  void EndTile(size_t data_length);
  // Drops the tile begun last (for a tile whose coding failed).
  void CancelTile();

  void AddCacheEntry(uint32_t window, uint8_t action);

  void AddCursor(const CursorHead& head, const uint8_t* mask, const uint8_t* colour);

  // Closes the open section. True when the packet is whole and has at least one section.
  bool Finish();

  bool ok() const { return ok_; }
  uint8_t section_mask() const { return mask_; }
  const uint8_t* data() const { return buf_.data(); }
  size_t size() const { return buf_.size(); }
  uint16_t tile_count() const { return tiles_; }

 private:
  bool OpenSection(uint8_t kind, size_t fixed_length);
  void CloseSection();
  void BumpCount(size_t count_offset, uint16_t& counter);
  uint8_t* Extend(size_t n);

  GrowableBuffer& buf_;
  bool ok_ = false;
  uint8_t mask_ = 0;
  uint8_t open_kind_ = 0;
  size_t open_start_ = 0;
  uint16_t entries_ = 0;  // window entries, or cache entries
  uint16_t regions_ = 0;
  uint16_t tiles_ = 0;
  size_t tile_start_ = 0;
  bool tile_open_ = false;
};

}  // namespace panecast
