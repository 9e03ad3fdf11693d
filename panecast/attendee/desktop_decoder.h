// Applies share packets to the attendee's picture of the presenter's screen, in the order
// they come: byte order, key frames, remote-control state, the window list, move
// prediction, tiles (XORed or copied at the depth their format byte sets), the cursor,
// the update of the display window limited to the bands a piece covers, the masking of
// what is not shared, and the window content cache.
//
// Packets come from the network: everything is read within the length given. A packet
// that does not fit its length is dropped whole; a tile or cursor bitmap that does not
// decode is left out; nothing is applied before the first key frame.
#pragma once

#include <windows.h>

#include <cstdint>

#include "gdi_handles.h"
#include "packet/growable_buffer.h"
#include "packet/packet_reader.h"
#include "packet/tile_decoder.h"
#include "windows/window_tracker.h"

namespace panecast {

class Attendee;

class DesktopDecoder {
 public:
  // `ticks` drives the window cache rules (GetTickCount if empty).
  explicit DesktopDecoder(WindowTracker::TickSource ticks = WindowTracker::TickSource());
  DesktopDecoder(const DesktopDecoder&) = delete;
  DesktopDecoder& operator=(const DesktopDecoder&) = delete;

  // Applies one packet or piece; it may be rewritten in place (byte order). False when
  // the packet was dropped (malformed, or no key frame yet).
  bool Apply(Attendee& attendee, uint8_t* packet, uint32_t length);

  WindowTracker& tracker() { return tracker_; }
  int version() const { return version_; }

 private:
  void StartKeyFrame(Attendee& a, HDC dc, const PacketView& v);
  void ApplyTiles(Attendee& a, const SectionSpan& tiles);
  void ApplyCursor(Attendee& a, HDC dc, const SectionSpan& cursor);
  HCURSOR BuildCursor(Attendee& a, HDC dc, const CursorHead& head, const uint8_t* mask,
                      const uint8_t* colour);
  bool DecodeBitmap(Attendee& a, uint8_t format, const uint8_t* data, size_t length, int width,
                    int height, uint8_t* coding);
  void MaskUnshared(Attendee& a, HDC window_dc);
  bool CursorBox(RECT* box) const;

  WindowTracker tracker_;
  TileDecoder tile_decoder_;
  GrowableBuffer decoded_{64 * 1024};

  bool have_frame_ = false;
  int version_ = 0;
  bool app_share_ = false;
  bool packet_completes_ = true;
  bool previous_completed_ = true;
  int last_band_ = 0;
  int packet_band_ = 0;

  HCURSOR remote_cursor_ = nullptr;  // the attendee's remote cursor as this decoder set it
  POINT cursor_pos_ = {0, 0};
  POINT hot_spot_ = {0, 0};
  bool cursor_drawn_ = false;
  POINT drawn_box_ = {-1, -1};

  OwnedRegion packet_tiles_, frame_tiles_, update_, frame_update_, work_;
  OwnedRegion shared_, hidden_, outside_;
  OwnedBrush unshared_brush_, hidden_brush_;
};

}  // namespace panecast
