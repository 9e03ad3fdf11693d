// What an attendee learns from the packets it applies, for the session's closing line:
// whole frames by kind, the bytes they took, and the window moves that both sides paint
// from their window caches instead of carrying the moved pixels as tiles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/window_list.h"
#include "windows/window_sections.h"

namespace panecast_client {

class FrameStats {
 public:
  // One packet or piece as received (wire byte order), in the order received. A packet
  // that does not parse is counted in bytes only.
  void Add(const uint8_t* packet, size_t length);

  uint32_t frames() const { return frames_; }
  uint32_t key_frames() const { return key_frames_; }
  uint64_t bytes() const { return bytes_; }
  // Moves of a window of unchanged size between two frames after a key frame; the area is
  // each moved window's whole rectangle, an upper bound of what the cache repaints.
  uint32_t moves() const { return moves_; }
  uint64_t moved_pixels() const { return moved_pixels_; }
  // Bits per pixel of the last tile seen; 0 before any tile.
  int depth() const { return depth_; }

  std::string Summary() const;

 private:
  void FollowWindowList(const uint8_t* packet, size_t length, bool key_frame);

  std::vector<uint8_t> copy_;  // reused: the packet turned to host order
  panecast::WindowList lists_[2];
  int current_ = 0;
  bool have_list_ = false;
  bool in_frame_ = false;  // pieces of a frame have come, not yet its last
  bool frame_is_key_ = false;
  panecast::WindowSectionReader reader_;
  uint32_t frames_ = 0, key_frames_ = 0, moves_ = 0;
  uint64_t bytes_ = 0, moved_pixels_ = 0;
  int depth_ = 0;
};

}  // namespace panecast_client
