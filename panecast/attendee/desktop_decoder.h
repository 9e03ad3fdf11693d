// Applies share packets to the attendee's picture of the presenter's screen, in the order
// they come: byte order, key frames, remote-control state, the window list, move
// prediction, tiles (XORed or copied at the depth their format byte sets), the cursor,
// the update of the display limited to the bands a piece covers, the masking of what is
// not shared, and the window content cache.
//
// Packets come from the network: everything is read within the length given. A packet
// that does not fit its length is dropped whole; a tile that does not decode, or does not
// lie within the frame, is left out, as is a cursor bitmap that does not decode; nothing
// is applied before the first key frame. Of a later version's packets only the key frame's
// header is read, so their framing cannot make them be refused before they are seen.
//
// Portable: the surfaces and everything that needs the system are the display's
// (frame_display.h). Once the buffers have grown to the largest tile and the regions to
// their size, applying difference frames allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "attendee/frame_display.h"
#include "packet/growable_buffer.h"
#include "packet/packet_reader.h"
#include "packet/tile_decoder.h"
#include "windows/screen_region.h"
#include "windows/window_tracker.h"

namespace panecast {

class DesktopDecoder {
 public:
  // `ticks` is handed to the window tracker; the attendee's side of the cache does not
  // depend on it.
  explicit DesktopDecoder(WindowTracker::TickSource ticks = WindowTracker::TickSource());
  DesktopDecoder(const DesktopDecoder&) = delete;
  DesktopDecoder& operator=(const DesktopDecoder&) = delete;

  // Applies one packet or piece; it may be rewritten in place (byte order). False when
  // the packet was dropped (malformed, or no key frame yet); those of a later version that
  // are passed over, as the format asks, are not dropped.
  bool Apply(FrameDisplay& display, uint8_t* packet, uint32_t length);

  WindowTracker& tracker() { return tracker_; }
  int version() const { return version_; }

 private:
  // What every key frame does, whatever its version: surfaces of its size, the bitmap
  // description, the cursors, the window tracker and the sharing mode start afresh.
  void StartKeyFrame(FrameDisplay& display, const PacketHeader& header);
  void TakePalette(const SectionSpan& section);
  // Tiles go onto `mirror` too when it is given.
  void ApplyTiles(const SectionSpan& tiles, PixelPicture* mirror);
  // Clears what `area` holds of unset_ on the composition and `mirror`, and forgets it.
  void ClearUnset(const ScreenRegion& area, PixelPicture* mirror);
  void ApplyCursor(FrameDisplay& display, const SectionSpan& cursor);
  // A format byte's depth code sets the depth; another code keeps the one before.
  void TakeDepth(uint8_t format);
  // Decodes tile or cursor data into `out` at the current depth with the format byte's
  // coding; false when it does not decode.
  bool DecodeBitmap(uint8_t format, const uint8_t* data, size_t length, int width, int height,
                    GrowableBuffer& out, DibImage* image, uint8_t* coding);
  bool CursorBox(ScreenRect* box) const;
  void ComputeMasks();

  WindowTracker tracker_;
  TileDecoder tile_decoder_;
  GrowableBuffer decoded_{64 * 1024};
  GrowableBuffer decoded_colour_{4 * 1024};  // a cursor's colour bitmap beside its mask

  PixelPicture* composition_ = nullptr;  // the display's, from the last key frame
  int width_ = 0;
  int height_ = 0;
  // The bitmap description: its depth is state, kept from bitmap to bitmap when a format
  // byte names none; the palette is the last key frame's.
  int bits_per_pixel_ = 16;
  uint32_t palette_[256] = {};

  int version_ = 0;
  bool app_share_ = false;
  bool packet_completes_ = true;
  bool previous_completed_ = true;
  int last_band_ = 0;
  int packet_band_ = 0;

  bool has_cursor_ = false;
  FramePoint cursor_pos_;
  FramePoint hot_spot_;
  bool cursor_drawn_ = false;
  FramePoint drawn_box_{-1, -1};

  std::vector<ScreenRect> tile_rects_;
  ScreenRegion packet_tiles_, frame_tiles_, update_, frame_update_, work_;
  ScreenRegion to_copy_;  // the part of the update not yet on the display surface
  // A key frame's pixels that nothing has set yet: its tiles are painted onto them as
  // they stand (differences from black, on black), and what is left is cleared after.
  ScreenRegion unset_, clearing_;
  ScreenRegion unshared_, hidden_;
};

}  // namespace panecast
