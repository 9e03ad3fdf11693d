// A presenter over a scripted desktop, natively: real share packets for the attendee's
// decoder in tests, fuzz seeds and benchmarks.
//
// The desktop is a list of windows painted in Z order over a background; each window's
// content follows from its seed, its style and its version, so a moved window shows the
// same pixels at its new place and a window whose version changes shows new ones. A
// capture renders the desktop and builds the packet with the library's own portable
// pieces: the packet writer, the tile coder and a window tracker of its own, which
// predicts moves on the presenter's reference picture and keeps the cache the attendee
// mirrors. A window with a pixel that differs from the reference picture (after the
// prediction) goes out whole, as far as it is visible, as tiles band by band, XORed with
// the reference at 16 bits and more, as the library's presenter sends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packet/growable_buffer.h"
#include "packet/packet_layout.h"
#include "packet/packet_writer.h"
#include "presenter/parallel_tile_coder.h"
#include "presenter/tile_encoder.h"
#include "windows/pixel_picture.h"
#include "windows/screen_region.h"
#include "windows/window_tracker.h"

namespace panecast_test {

enum class WindowStyle { kBlocks, kText };

struct SceneWindow {
  SceneWindow(uint32_t id, panecast::ScreenRect rect, uint8_t seed,
              WindowStyle style = WindowStyle::kBlocks)
      : id(id), rect(rect), seed(seed), style(style) {}

  uint32_t id;
  panecast::ScreenRect rect;  // on the screen
  uint8_t seed;
  WindowStyle style;
  uint32_t version = 0;  // a new version shows new content
  // The part of the window (window coordinates) whose content follows the version, as
  // where one types; empty: all of it.
  panecast::ScreenRect changing;
  bool minimised = false;
  bool shared = false;  // belongs to a shared process
  std::vector<panecast::ScreenRect> shape;  // a window region, in screen coordinates
};

// 256 colours: a 6 x 6 x 6 cube and 40 greys, as 0x00RRGGBB. Every pixel of a scene is
// one of them, so 8-bit frames carry it exactly.
const uint32_t* ScenePalette();

// Pixels at a transmission depth compare equal: what an attendee can know of a pixel.
bool SameAtDepth(const panecast::PixelPicture& a, const panecast::PixelPicture& b, int depth);
// The first pixel where they differ at the depth, as "x,y a b", or "" when none does.
std::string FirstDifference(const panecast::PixelPicture& a, const panecast::PixelPicture& b,
                            int depth);

class ScenePresenter {
 public:
  // `coding_workers` threads compress the tiles, as the library's presenter has them.
  ScenePresenter(int width, int height, int depth,
                 panecast::TileCoding coding = panecast::kCodingXorZlib,
                 int coding_workers = panecast::ParallelTileCoder::WorkersForThisMachine());

  // Topmost first.
  std::vector<SceneWindow>& windows() { return windows_; }
  void set_foreground(uint32_t id) { foreground_ = id; }
  // Only the shared windows' visible parts are sent (app_share).
  void set_share_processes(bool on) { share_processes_ = on; }
  // Cursor `id` (0: none) with its hot spot, at (x, y); `colour` gives it a colour bitmap.
  void set_cursor(uint32_t id, int x, int y, bool colour = false);
  void set_remote_control(uint8_t state, const std::string& id);
  // The presenter's focus (caret and pointer box): a window whose changes all lie in it
  // sends only its part in it.
  void set_focus(const panecast::ScreenRect& rect) { focus_.SetRect(rect); }
  void advance_ticks(uint32_t ms) { ticks_ += ms; }

  // Renders the desktop and builds the next packet: a key frame when asked, and always
  // first. False when there is nothing to send.
  bool Capture(bool key = false);
  const uint8_t* packet() const { return packet_.data(); }
  size_t packet_size() const { return packet_.size(); }
  std::vector<uint8_t> packet_bytes() const {
    return std::vector<uint8_t>(packet_.data(), packet_.data() + packet_.size());
  }
  uint32_t tile_count() const { return tile_count_; }

  const panecast::PixelPicture& screen() const { return screen_; }
  // The picture every attendee holds after the packet, at the screen's full precision.
  const panecast::PixelPicture& reference() const { return reference_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }

 private:
  void Render();
  void BuildList(panecast::WindowList* list) const;
  void FindChanges();
  void WriteTiles();
  void WriteCursor();
  // The tile's pixels at the transmission depth into `out`, a bottom-up DIB: XORed with
  // the reference picture, or the new pixels.
  void ReadTile(const panecast::ScreenRect& r, bool by_xor, uint8_t* out) const;

  int width_, height_, depth_;
  panecast::TileCoding coding_;
  std::vector<SceneWindow> windows_;
  uint32_t foreground_ = 0;
  bool share_processes_ = false;
  uint32_t cursor_id_ = 0;
  int cursor_x_ = 0, cursor_y_ = 0;
  bool cursor_colour_ = false;
  uint8_t rc_state_ = 3;
  std::string rc_id_;
  uint32_t ticks_ = 100000;

  panecast::PixelPicture screen_, reference_;
  panecast::WindowTracker tracker_;
  panecast::WindowList list_;
  panecast::ScreenRegion changed_, band_, shared_, differing_, visible_, focus_;
  std::vector<panecast::ScreenRect> runs_;
  panecast::ParallelTileCoder tile_coder_;
  panecast::TileEncoder encoder_;  // cursor shapes
  panecast::GrowableBuffer packet_;
  panecast::PacketWriter writer_{packet_};
  uint32_t frame_seq_ = 0;
  uint32_t tile_count_ = 0;
  bool started_ = false;

  uint8_t sent_rc_state_ = 3;
  std::string sent_rc_id_;
  uint32_t sent_cursor_id_ = 0;
  int sent_cursor_x_ = -1, sent_cursor_y_ = -1;
  std::vector<uint32_t> sent_shapes_;
};

// Rewrites a host-order packet as a presenter of the other byte order would have sent it:
// every multi-byte field reversed and HostOrder clear.
void ToForeignOrder(std::vector<uint8_t>& packet);

}  // namespace panecast_test
