// One capture of the screen into a share packet, and the state that lives from capture
// to capture: sequence numbers, the screen objects of the key-frame period, the sampled
// rows, the focus region, the cursor shapes sent, the window tracker and the packet.
//
// Changes are measured against the reference image (the picture every attendee holds),
// never against the previous capture: a difference frame samples 16 screen rows, and a
// differing pixel marks the visible part of the window under it as changed. The changed
// area goes out band by band as tiles XORed against the reference image, which then
// holds the new content, exactly as an attendee's picture will after the packet.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "gdi_handles.h"
#include "packet/growable_buffer.h"
#include "packet/packet_writer.h"
#include "presenter/parallel_tile_coder.h"
#include "presenter/row_table.h"
#include "presenter/screen_images.h"
#include "presenter/tile_context.h"
#include "presenter/tile_cursor.h"
#include "presenter/tile_encoder.h"
#include "windows/screen_region.h"
#include "windows/window_tracker.h"

namespace panecast {

class Presenter;

struct CaptureResult {
  const uint8_t* packet = nullptr;  // null when nothing changed
  uint32_t length = 0;
  bool key_frame = false;
  uint32_t band_count = 0;
};

class ScreenCapture {
 public:
  // `ticks` drives the present time and the window cache rules (GetTickCount if empty);
  // `coding_workers` threads compress the tiles (none: this thread does).
  explicit ScreenCapture(WindowTracker::TickSource ticks = WindowTracker::TickSource(),
                         int coding_workers = ParallelTileCoder::WorkersForThisMachine());
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // One capture with the presenter's settings. `force_key` asks for a key frame. False,
  // with no packet, when the frame is abandoned: the foreground window changed or moved
  // meanwhile, or the window list cannot be taken, and everything is as before the call;
  // or the frame cannot be made whole (the screen, a tile, memory or the coder failed),
  // and the presenter's next capture is a key frame.
  bool Capture(Presenter& settings, bool force_key, CaptureResult* result);

  // The sequence number the next packet gets; pieces of a packet take numbers too.
  uint32_t frame_seq() const { return frame_seq_; }
  void AdvanceFrameSeq() { ++frame_seq_; }

  // The last packet handed out, for bounding what the client passes back.
  const GrowableBuffer& packet() const { return packet_; }

  int coding_workers() const { return tile_coder_.workers(); }
  const ScreenImages& screen() const { return screen_; }
  WindowTracker& tracker() { return tracker_; }

 private:
  bool DecideKeyFrame(Presenter& settings);
  bool SetUpKeyFrame(Presenter& settings);
  // The caret part of the focus region, at the start of every capture; the pointer part
  // joins it when the capture first needs the focus region.
  void UpdateCaret();
  const ScreenRegion& FocusRegion();
  void DetectChanges(const int* rows);
  bool ForegroundUnchanged();
  void WriteRemoteControl(Presenter& settings, bool key);
  // False when a tile cannot be had, coded or taken by the packet.
  bool WriteTiles(Presenter& settings, uint32_t* band_count);
  // Reads the changed area band by band and hands its tiles to the coder.
  bool ReadTiles(Presenter& settings, uint32_t* band_count);
  // False when the cursor's shape was due but memory or the coder failed.
  bool WriteCursor(Presenter& settings);
  // Ends a frame that cannot go out whole after it changed the presenter's state: false,
  // and a key frame at the next capture.
  bool Fail(Presenter& settings);
  uint32_t Now() const;

  WindowTracker::TickSource ticks_;
  uint32_t frame_seq_ = 0;
  uint32_t last_key_seq_ = 0;
  uint32_t start_tick_ = 0;

  ScreenImages screen_;
  RowTable rows_;
  TileContext tile_context_;
  ParallelTileCoder tile_coder_;
  TileEncoder encoder_;  // cursor shapes
  CursorShapeCoder cursor_coder_;
  WindowTracker tracker_;

  GrowableBuffer packet_;
  PacketWriter writer_{packet_};

  // Remote-control state and id area as the attendees hold them: as of the last packet
  // handed out. The capture's own id area is compared with them and becomes theirs once
  // its packet goes out.
  uint8_t sent_rc_state_ = 3;
  uint8_t sent_rc_id_[512] = {};
  uint8_t rc_id_area_[512] = {};

  HCURSOR last_cursor_ = nullptr;
  POINT last_cursor_pos_ = {0, 0};
  std::vector<HCURSOR> sent_cursors_;

  // Regions reused by every capture. The caret and pointer parts of the focus region each
  // keep their last value when the system cannot tell them.
  ScreenRegion caret_, cursor_box_, focus_;
  bool focus_taken_ = false;
  ScreenRegion changed_, scan_, found_, work_, band_;
};

}  // namespace panecast
