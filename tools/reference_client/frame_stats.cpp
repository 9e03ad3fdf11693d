/*
 * Tallies what an attendee receives. Each packet is copied, turned to host order and parsed. The
 * more-pieces flag groups packets into whole frames, the first tile gives the pixel depth, and
 * each window-list section is rebuilt against the previous list to count windows that moved
 * without resizing. Two lists alternate, with current_ naming the latest, so each rebuild can use
 * the one before it as its base.
 */
#include "frame_stats.h"

#include <cstdio>

#include "packet/packet_layout.h"
#include "packet/packet_reader.h"

namespace panecast_client {

using namespace panecast;

void FrameStats::Add(const uint8_t* packet, size_t length) {
  // Bytes are counted before parsing, so a packet that fails to parse still adds its length.
  bytes_ += length;
  // The conversion works in place, so it runs on a copy and the caller's buffer stays in wire
  // order.
  copy_.assign(packet, packet + length);
  PacketView view;
  if (!ConvertToHostOrder(copy_.data(), copy_.size()) ||
      !ParsePacket(copy_.data(), copy_.size(), &view))
    return;
  // A frame's first piece says its kind; later pieces of a key frame do not carry it.
  if (!in_frame_) frame_is_key_ = view.key_frame;
  // A frame ends at the first packet without the more-pieces flag, so a whole packet counts as a
  // frame of one piece.
  in_frame_ = (view.flags & kFlagMorePieces) != 0;
  if (!in_frame_) {
    ++frames_;
    if (frame_is_key_) ++key_frames_;
  }
  if (const SectionSpan& tiles = view.section(kSectionTiles)) {
    TileReader reader(tiles);
    TileHeader header;
    const uint8_t* data = nullptr;
    if (reader.ok() && reader.Next(&header, &data)) {
      // Only a packet's first tile is read. A depth of 0 leaves the last depth seen.
      const int depth = DepthFromCode(FormatDepthCode(header.format));
      if (depth) depth_ = depth;
    }
  }
  if (const SectionSpan& list = view.section(kSectionWindowList))
    FollowWindowList(list.data, list.length, view.key_frame);
}

void FrameStats::FollowWindowList(const uint8_t* section, size_t length, bool key_frame) {
  const SectionSpan span{section, length};
  // Key frames start both sides' trackers afresh: nothing is predicted into them.
  const WindowList* previous = have_list_ && !key_frame ? &lists_[current_] : nullptr;
  WindowList& next = lists_[1 - current_];
  // A failed rebuild leaves current_ and its list as they were, so the next section still builds
  // on them.
  if (!reader_.Rebuild(span, previous, &next)) return;
  if (previous) {
    for (const WindowRecord& r : next) {
      WindowRecord before;
      // A window counts when it is in both lists, shown in both, the same size, and at a different
      // position. An 800 by 600 window moved adds 480,000 pixels.
      if (!previous->Find(r.window_id, &before) || r.minimised() || before.minimised()) continue;
      if (r.width != before.width || r.height != before.height) continue;
      if (r.left == before.left && r.top == before.top) continue;
      ++moves_;
      moved_pixels_ += uint64_t(r.width) * uint64_t(r.height);
    }
  }
  current_ = 1 - current_;
  have_list_ = true;
}

std::string FrameStats::Summary() const {
  char line[400];
  std::snprintf(line, sizeof line,
                "%u frames: %u key frames, %u difference frames, %llu bytes, %llu bytes per "
                "frame; %u window moves predicted from the window caches, %llu pixels (%llu "
                "bytes at %d bits per pixel) not sent as tiles",
                frames_, key_frames_, frames_ - key_frames_,
                static_cast<unsigned long long>(bytes_),
                static_cast<unsigned long long>(frames_ ? bytes_ / frames_ : 0), moves_,
                static_cast<unsigned long long>(moved_pixels_),
                static_cast<unsigned long long>(moved_pixels_ * unsigned(depth_) / 8), depth_);
  return line;
}

}  // namespace panecast_client
